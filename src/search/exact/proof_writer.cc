// The refutation file, written as the exact search walks.
#include "search/exact/proof_writer.h"

namespace amberlode::exact {

ProofWriter::ProofWriter(std::span<const uint32_t> moduli) : moduli_(moduli.begin(), moduli.end()) {
  text_ = "amberlode refutation 1\nmoduli";
  for (uint32_t n : moduli_) {
    text_ += ' ';
    text_ += std::to_string(n);
  }
  text_ += "\n";
}

void ProofWriter::symmetry(std::span<const size_t> translated, bool restricted, size_t unit_class) {
  text_ += "translate";
  for (size_t j : translated) {
    text_ += ' ';
    text_ += std::to_string(moduli_[j]);
  }
  text_ += "\n";
  if (restricted) text_ += "units " + std::to_string(moduli_[unit_class]) + "\n";
}

void ProofWriter::split(uint32_t part, uint32_t parts, uint32_t depth) {
  text_ += "split " + std::to_string(part) + " " + std::to_string(parts) + " " +
           std::to_string(depth) + "\n";
}

void ProofWriter::branch(uint32_t x, std::span<const uint32_t> classes) {
  text_ += "branch " + std::to_string(x);
  for (uint32_t j : classes) {
    text_ += ' ';
    text_ += std::to_string(moduli_[j]);
  }
  text_ += "\n";
}

void ProofWriter::bound(uint32_t prime) {
  text_ += prime == 0 ? std::string("bound\n") : "slices " + std::to_string(prime) + "\n";
}

void ProofWriter::skipped() { text_ += "skip\n"; }

}  // namespace amberlode::exact

// The refutation file, written as the exact search walks.
#include "search/exact/proof_writer.h"

namespace amberlode::exact {

ProofWriter::ProofWriter(std::span<const uint32_t> moduli) : moduli_(moduli.begin(), moduli.end()) {
  text_ = "amberlode refutation 1\nmoduli";
  for (uint32_t n : moduli_) text_ += " " + std::to_string(n);
  text_ += "\n";
}

void ProofWriter::group(uint32_t modulus) { text_ += "group " + std::to_string(modulus) + "\n"; }

void ProofWriter::place(size_t j, std::span<const uint32_t> residues) {
  text_ += "place " + std::to_string(moduli_[j]);
  for (uint32_t a : residues) text_ += " " + std::to_string(a);
  text_ += "\n";
}

void ProofWriter::split(uint32_t part, uint32_t parts, uint32_t depth) {
  text_ += "split " + std::to_string(part) + " " + std::to_string(parts) + " " +
           std::to_string(depth) + "\n";
}

void ProofWriter::branch(uint32_t x, std::span<const uint32_t> classes) {
  text_ += "branch " + std::to_string(x);
  for (uint32_t j : classes) text_ += " " + std::to_string(moduli_[j]);
  text_ += "\n";
}

void ProofWriter::bound(uint32_t prime) {
  text_ += prime == 0 ? std::string("bound\n") : "slices " + std::to_string(prime) + "\n";
}

void ProofWriter::skipped() { text_ += "skip\n"; }

}  // namespace amberlode::exact

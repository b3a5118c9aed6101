// The refutation file, written as the exact search walks.
#include "search/exact/proof_writer.h"

namespace amberlode::exact {

namespace {

// Appends " n"; in two steps, which keeps g++'s -O3 overlap warning away from
// `" " + std::to_string(n)`.
void append_number(std::string& text, uint64_t n) {
  // Leads with the space, so a keyword followed by any number of calls gives a line with single
  // spaces between its fields and none at its end.
  text += ' ';
  text += std::to_string(n);
}

}  // namespace

ProofWriter::ProofWriter(std::span<const uint32_t> moduli) : moduli_(moduli.begin(), moduli.end()) {
  text_ = "amberlode refutation 1\nmoduli";
  for (uint32_t n : moduli_) append_number(text_, n);
  text_ += '\n';
  // Kept so that restart() can cut the text back to these two lines. Group and split lines go with
  // the rest, so a new walk has to trace them again.
  header_ = text_;
}

void ProofWriter::group(uint32_t modulus) {
  text_ += "group";
  append_number(text_, modulus);
  text_ += '\n';
}

void ProofWriter::place(size_t j, std::span<const uint32_t> residues) {
  text_ += "place";
  append_number(text_, moduli_[j]);
  for (uint32_t a : residues) append_number(text_, a);
  text_ += '\n';
}

void ProofWriter::split(uint32_t part, uint32_t parts, uint32_t depth) {
  text_ += "split";
  append_number(text_, part);
  append_number(text_, parts);
  append_number(text_, depth);
  text_ += '\n';
}

void ProofWriter::branch(uint32_t x, std::span<const uint32_t> classes) {
  text_ += "branch";
  append_number(text_, x);
  // The file names a class by its modulus, not by its index j, which works because the problem's
  // moduli are distinct: with moduli 3, 4, 6, branch(5, {0, 2}) writes "branch 5 3 6".
  for (uint32_t j : classes) append_number(text_, moduli_[j]);
  text_ += '\n';
}

void ProofWriter::bound(uint32_t prime) {
  if (prime == 0) {
    text_ += "bound\n";
    return;
  }
  text_ += "slices";
  append_number(text_, prime);
  text_ += '\n';
}

void ProofWriter::skipped() { text_ += "skip\n"; }

}  // namespace amberlode::exact

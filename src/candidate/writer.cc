// The writer of candidate text; see writer.h.
#include "candidate/writer.h"

namespace amberlode {

std::string candidate_text(u128 cutoff, std::span<const ResidueClass> classes) {
  std::string text = to_decimal(cutoff) + " " + std::to_string(classes.size()) + "\n";
  for (const ResidueClass& c : classes) {
    text += to_decimal(c.modulus);
    text += ' ';
    text += to_decimal(c.residue);
    text += '\n';
  }
  return text;
}

}  // namespace amberlode

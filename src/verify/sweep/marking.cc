// The marking pass over a prefix; see marking.h.
#include "verify/sweep/marking.h"

#include <algorithm>

namespace amberlode {

PrefixMarks mark_prefix(std::span<const ResidueClass> classes, uint64_t end) {
  PrefixMarks out;
  std::vector<uint8_t> count(end, 0);
  // Residues below end <= period < 2^64, so 64 bits hold them; a residue a >= end marks
  // nothing.
  for (const ResidueClass& c : classes) {
    if (c.residue >= end) continue;
    const uint64_t n = static_cast<uint64_t>(std::min<u128>(c.modulus, end));
    for (uint64_t r = static_cast<uint64_t>(c.residue); r < end; r += n) {
      count[r] = count[r] == 0 ? 1 : 2;
    }
  }
  const auto hole = std::find(count.begin(), count.end(), 0);
  if (hole != count.end()) {
    out.has_hole = true;
    out.first_hole = static_cast<uint64_t>(hole - count.begin());
    return out;
  }
  out.shown_essential.assign(classes.size(), 0);
  for (size_t j = 0; j < classes.size(); ++j) {
    const ResidueClass& c = classes[j];
    if (c.residue >= end) continue;
    const uint64_t n = static_cast<uint64_t>(std::min<u128>(c.modulus, end));
    for (uint64_t r = static_cast<uint64_t>(c.residue); r < end; r += n) {
      if (count[r] == 1) {
        out.shown_essential[j] = 1;
        break;
      }
    }
  }
  return out;
}

}  // namespace amberlode

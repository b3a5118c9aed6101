// A plain marking pass over the first residues of the period: every class marks its
// residues below `end` in a byte per residue (covered 0, 1, or 2 and more times). It finds
// an early hole before any plan is made, shows the classes with a residue of their own
// there, and over a whole short period it is the sweep itself.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode {

struct PrefixMarks {
  bool has_hole = false;
  uint64_t first_hole = 0;  // the smallest residue below `end` in no class, with has_hole
  // shown_essential[j]: class j alone covers some residue below `end`.
  std::vector<uint8_t> shown_essential;
};

// `classes` are admitted with a period of at least `end`, which is below 2^64.
PrefixMarks mark_prefix(std::span<const ResidueClass> classes, uint64_t end);

}  // namespace amberlode

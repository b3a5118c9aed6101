// The marking pass over a prefix; see marking.h.
#include "verify/marking.h"

namespace amberlode {

PrefixMarks mark_prefix(std::span<const ResidueClass> classes, uint64_t end) {
  PrefixMarks out;
  StretchMarks marks;
  marks.mark(classes, end);
  out.first_hole = marks.first_hole();
  // A hole ends the pass with `shown_essential` left empty, so callers must test `has_hole` before
  // indexing it.
  if (out.first_hole < end) {
    out.has_hole = true;
    return out;
  }
  out.shown_essential.assign(classes.size(), 0);
  for (size_t j = 0; j < classes.size(); ++j) {
    // A 0 settles nothing when the period is longer than `end`: the class may own a later residue.
    out.shown_essential[j] = marks.has_own_residue(classes[j]) ? 1 : 0;
  }
  return out;
}

}  // namespace amberlode

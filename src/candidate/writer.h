// The candidate text of a family, the one the reader (candidate/reader.h) reads back to
// the same numbers: the cutoff and the count on the first line, then one "n a" pair a
// line, every number in plain decimal, each line ended by a line feed.
#pragma once

#include <amberlode/types.h>

#include <span>
#include <string>

namespace amberlode {

// The text of `classes` under `cutoff`. Throws std::bad_alloc when memory runs out.
std::string candidate_text(u128 cutoff, std::span<const ResidueClass> classes);

}  // namespace amberlode

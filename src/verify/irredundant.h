// The irredundant subfamily of a family that covers: the classes that one pass in file
// order keeps, dropping each class that is inessential among the classes still there.
// Dropping an inessential class leaves every essential class essential, so this is what
// repeated checks would keep. A copy with another copy after it is always dropped, so a
// distinct class is decided at its last copy, and one that holds a residue no other
// distinct class holds is kept from the start. The pass is the same whatever tells whether
// a class is covered without it (marking the period, counting, an incremental search
// state); that test is the caller's, given as `first_kept`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace amberlode {

// The order in which the distinct classes are decided: by their last copies.
struct DecisionOrder {
  std::vector<size_t> rank;     // rank[j]: when distinct class j is decided
  std::vector<size_t> by_rank;  // by_rank[r]: the distinct class decided r-th
};

// `first_kept(order, kept, from)` supposes that every class not yet kept whose rank is at
// least `from` is dropped, and returns the least such rank whose class must be kept all the
// same: one with a residue that no kept class holds and no class of a higher rank holds.
// Up to that rank the supposition was exact. It returns the number of classes when every
// such class is dropped, and nothing when it ran out of its budget.
using FirstKept = std::function<std::optional<size_t>(
    const DecisionOrder& order, const std::vector<uint8_t>& kept, size_t from)>;

// `last[j]` is the position (from 0) of distinct class j's last copy in file order, and
// `sole[j]` is 1 when class j holds a residue no other distinct class holds. Returns the
// kept classes as the positions of their last copies, numbered from 1 and increasing, or
// nothing when `first_kept` ran out of its budget. Calls `first_kept` once for each class
// kept that was not sole, plus once.
std::optional<std::vector<uint64_t>> irredundant_subfamily(std::span<const size_t> last,
                                                           std::vector<uint8_t> sole,
                                                           const FirstKept& first_kept);

}  // namespace amberlode

// The coverage analysis through the counting split: the same figures as the marking
// analysis (coverage.h), from counts of the family and of its restrictions to one class
// at a time, without touching every residue. Its cost follows the structure of the family,
// not the period, and is bounded by the work budget; past it the answer is nullopt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "verify/count/counter.h"
#include "verify/coverage.h"

namespace amberlode {

// `classes` hold 1 <= n, a < n, every n dividing `period` (below 2^64); they may repeat
// and share moduli, and there are fewer than 2^32 of them. Only the parts in `wanted` are
// filled. Throws std::bad_alloc when memory runs out.
std::optional<Coverage> count_coverage(std::span<const ResidueClass> classes, uint64_t period,
                                       size_t holes, const CoverageWanted& wanted,
                                       WorkBudget* budget);

}  // namespace amberlode

// The bound that prunes the exact search: the unused classes together cannot cover what
// is left. Each unused class covers at most the uncovered residues of its best allowed
// residue (at most L/n_j); when even the sum of those is below the uncovered count, no
// placement of them covers, and the branch is closed.
#pragma once

#include <cstdint>

#include "search/exact/cover_state.h"

namespace amberlode::exact {

enum class BoundStrength {
  capacity,  // the sum of L/n_j over the unused classes that may take some residue
  gains,     // that, and then the sum of each unused class's best gain
};

// Whether the unused classes cannot cover the uncovered residues.
bool cannot_cover(const CoverState& state, BoundStrength strength);

// The sums themselves, for tests and for the proof checker's arithmetic.
uint64_t capacity(const CoverState& state);
uint64_t best_gains(const CoverState& state);

}  // namespace amberlode::exact

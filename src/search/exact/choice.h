// Which uncovered residue the exact search branches on, and in which order it tries the
// classes that could cover it. Any choice keeps the search complete (every cover below a
// node covers its residue by one of the classes tried there); the choice decides only how
// fast it dives onto a cover or runs out of branches.
#pragma once

#include <cstdint>
#include <vector>

#include "search/exact/cover_state.h"

namespace amberlode::exact {

enum class BranchOrder {
  // The uncovered residue with the fewest candidate classes (a residue with none ends the
  // branch at once, one with a single candidate forces it), the classes that cover most
  // of what is uncovered first: dives onto covers.
  fewest_candidates,
  // The smallest uncovered residue, the classes in the order given.
  first_residue,
  // The uncovered residue with the most candidates, the classes that cover least first:
  // backtracks as much as it can, for tests that look for unsound pruning.
  most_candidates,
};

// The residue to branch on, for a state with at least one uncovered residue. `seed`
// breaks ties among equally good residues (0: the smallest).
uint32_t choose_residue(const CoverState& state, BranchOrder order, uint64_t seed);

// The unused classes that may take residue x mod n_j, in the order to try them; `seed`
// breaks ties among classes that cover as much (0: the order given).
std::vector<uint32_t> order_classes(const CoverState& state, uint32_t x, BranchOrder order,
                                    uint64_t seed = 0);

// A mixing of a number with the seed, so that ties fall differently under different seeds
// and always the same way under one seed; the number itself under seed 0.
uint64_t tie_key(uint32_t x, uint64_t seed);

}  // namespace amberlode::exact

// The cover bound of the exact search.
#include "search/exact/bound.h"

#include <algorithm>
#include <vector>

namespace amberlode::exact {

uint64_t capacity(const CoverState& state) {
  uint64_t total = 0;
  for (size_t j = 0; j < state.size(); ++j) {
    if (!state.used(j) && state.allowed_count(j) != 0) total += state.period() / state.modulus(j);
  }
  return total;
}

// One pass over Z/L lists the uncovered residues; each unused class then tallies them by
// its residue, so the sum costs L plus the uncovered count for each unused class.
uint64_t best_gains(const CoverState& state) {
  std::vector<uint32_t> holes;
  holes.reserve(state.uncovered());
  for (uint32_t x = 0; x < state.period(); ++x) {
    if (!state.covered(x)) holes.push_back(x);
  }
  std::vector<uint32_t> tally;
  uint64_t total = 0;
  for (size_t j = 0; j < state.size(); ++j) {
    if (state.used(j)) continue;
    uint32_t n = state.modulus(j);
    tally.assign(n, 0);
    for (uint32_t x : holes) ++tally[x % n];
    uint32_t best = 0;
    for (uint32_t a = 0; a < n; ++a) {
      if (state.allowed(j, a)) best = std::max(best, tally[a]);
    }
    total += best;
  }
  return total;
}

bool cannot_cover(const CoverState& state, BoundStrength strength) {
  if (capacity(state) < state.uncovered()) return true;
  return strength == BoundStrength::gains && best_gains(state) < state.uncovered();
}

}  // namespace amberlode::exact

// The branching residue and the order of its classes.
#include "search/exact/choice.h"

#include <algorithm>

namespace amberlode::exact {

// A mixing of x with the seed, so that ties fall differently under different seeds and
// always the same way under one seed.
uint64_t tie_key(uint32_t x, uint64_t seed) {
  if (seed == 0) return x;
  // Adding 1 keeps x = 0 from turning the product into zero. The multiplication binds tighter than
  // ^, so the seed is mixed into the product. Each step can be inverted on 64 bits, so two
  // different x never share a key under one seed.
  uint64_t z = (uint64_t{x} + 1) * 0x9e3779b97f4a7c15ULL ^ seed;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint32_t choose_residue(const CoverState& state, BranchOrder order, uint64_t seed) {
  uint32_t period = state.period();
  // The period is no residue, so it marks that nothing is chosen yet; it is also what comes back
  // when every residue is covered.
  uint32_t best = period;
  uint32_t best_count = 0;
  uint64_t best_key = 0;
  for (uint32_t x = 0; x < period; ++x) {
    if (state.covered(x)) continue;
    if (order == BranchOrder::first_residue) return x;
    uint32_t count = state.candidates(x);
    bool better;
    if (best == period) {
      better = true;
    } else if (count != best_count) {
      better = order == BranchOrder::fewest_candidates ? count < best_count : count > best_count;
    } else {
      // The scan goes upward, so under seed 0 the first residue met, the smallest, keeps a tie.
      better = seed != 0 && tie_key(x, seed) < best_key;
    }
    if (better) {
      best = x;
      best_count = count;
      best_key = tie_key(x, seed);
      // No count goes below 0, so the scan can end here, whatever the seed. order_classes then
      // finds no class for this residue and the node has no children.
      if (count == 0 && order == BranchOrder::fewest_candidates) break;
    }
  }
  return best;
}

std::vector<uint32_t> order_classes(const CoverState& state, uint32_t x, BranchOrder order,
                                    uint64_t seed) {
  std::vector<uint32_t> classes;
  for (size_t j = 0; j < state.size(); ++j) {
    if (!state.used(j) && state.allowed(j, x % state.modulus(j))) {
      classes.push_back(static_cast<uint32_t>(j));
    }
  }
  if (order == BranchOrder::first_residue) return classes;
  std::vector<std::pair<uint32_t, uint32_t>> keyed;  // (gain, class)
  keyed.reserve(classes.size());
  // Each gain walks L/n_j residues, so it is computed once per class here and not inside the
  // comparisons.
  for (uint32_t j : classes) keyed.emplace_back(state.gain(j, x % state.modulus(j)), j);
  if (order == BranchOrder::fewest_candidates) {
    // Classes equal in gain and key keep their index order. Gains 3, 5, 5 for classes 0, 1, 2 give
    // the order 1, 2, 0 under seed 0.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& p, const auto& q) {
      if (p.first != q.first) return p.first > q.first;
      return seed != 0 && tie_key(p.second, seed) < tie_key(q.second, seed);
    });
  } else {
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& p, const auto& q) { return p.first < q.first; });
  }
  for (size_t i = 0; i < keyed.size(); ++i) classes[i] = keyed[i].second;
  return classes;
}

}  // namespace amberlode::exact

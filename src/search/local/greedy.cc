// Greedy completion (greedy.h).
#include "search/local/greedy.h"

#include <algorithm>
#include <numeric>

namespace amberlode::local {

std::vector<size_t> greedy_order(const Board& state) {
  std::vector<size_t> order(state.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t p, size_t q) { return state.modulus(p) < state.modulus(q); });
  return order;
}

namespace {

// The residue of class i that leaves the fewest residues uncovered, a uniform one among
// ties when `random` is given.
uint64_t best_for(const Board& state, size_t i, Random* random) {
  if (state.modulus(i) > GAINS_MODULUS_LIMIT) {
    const std::vector<uint64_t> hole = state.first_holes(1);
    return hole.empty() ? state.residue(i) : hole[0] % state.modulus(i);
  }
  if (random == nullptr) return state.best_residue(i);
  const std::vector<uint64_t> gains = state.gains(i);
  const uint64_t least = *std::min_element(gains.begin(), gains.end());
  const auto ties = static_cast<uint64_t>(std::count(gains.begin(), gains.end(), least));
  uint64_t pick = random->below(ties);
  for (size_t r = 0; r < gains.size(); ++r) {
    if (gains[r] == least && pick-- == 0) return r;
  }
  return 0;  // not reached: `pick` is below the number of ties
}

}  // namespace

void greedy_complete(Board& state, std::span<const size_t> order, Random* random,
                     const std::atomic<bool>* stop) {
  for (const size_t i : order) state.set_active(i, false);
  for (const size_t i : order) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    // Once nothing is uncovered, every residue ties and the class keeps its own.
    if (state.uncovered() == 0) {
      state.set_active(i, true);
      continue;
    }
    const uint64_t a = best_for(state, i, random);
    state.move(i, a);
    state.set_active(i, true);
  }
}

}  // namespace amberlode::local

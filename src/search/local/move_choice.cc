// The move of a local-search step (move_choice.h).
#include "search/local/move_choice.h"

#include <algorithm>

namespace amberlode::local {

MoveChoice::MoveChoice(const SearchState& state, std::vector<bool> movable, size_t hole_batch)
    : movable_(std::move(movable)), hole_batch_(std::max<size_t>(hole_batch, 1)) {
  moduli_.reserve(state.size());
  for (size_t i = 0; i < state.size(); ++i)
    moduli_.push_back(static_cast<uint64_t>(state.modulus(i)));
  reset(state);
}

void MoveChoice::reset(const SearchState& state) {
  residues_.resize(state.size());
  for (size_t i = 0; i < state.size(); ++i) residues_[i] = static_cast<uint64_t>(state.residue(i));
  holes_.clear();
  fetched_at_ = 0;
}

bool MoveChoice::covered(uint64_t x, const SearchState& state) const {
  for (size_t j = 0; j < moduli_.size(); ++j) {
    if (x % moduli_[j] == residues_[j] && state.active(j)) return true;
  }
  return false;
}

std::optional<u128> MoveChoice::draw_hole(const SearchState& state, Random& random) {
  const u128 uncovered = state.uncovered();
  if (uncovered == 0) return std::nullopt;
  // Stale: the count has doubled since the fetch, so most holes are not in the list.
  if (holes_.empty() || uncovered > 2 * fetched_at_) {
    holes_ = state.first_holes(hole_batch_);
    fetched_at_ = uncovered;
  }
  while (!holes_.empty()) {
    const size_t k = static_cast<size_t>(random.below(holes_.size()));
    const u128 x = holes_[k];
    if (!covered(static_cast<uint64_t>(x), state)) return x;
    holes_[k] = holes_.back();
    holes_.pop_back();
  }
  holes_ = state.first_holes(hole_batch_);
  fetched_at_ = uncovered;
  // Not empty: the count is above 0.
  return holes_[static_cast<size_t>(random.below(holes_.size()))];
}

std::optional<Move> MoveChoice::choose(const SearchState& state, const TabuList& tabu,
                                       uint64_t step, u128 best, uint32_t walk_per_mille,
                                       Random& random) {
  const std::optional<u128> hole = draw_hole(state, random);
  if (!hole) return std::nullopt;
  candidates_.clear();
  for (size_t j = 0; j < moduli_.size(); ++j) {
    if (!movable_[j] || !state.active(j)) continue;
    const u128 a = static_cast<uint64_t>(*hole) % moduli_[j];
    candidates_.push_back({j, a, state.delta(j, a)});
  }
  if (candidates_.empty()) return std::nullopt;
  if (random.chance(walk_per_mille)) {
    return candidates_[static_cast<size_t>(random.below(candidates_.size()))];
  }
  // The scan starts at a random candidate, so equal scores are shared out evenly.
  const size_t start = static_cast<size_t>(random.below(candidates_.size()));
  std::optional<Move> chosen;
  const u128 now = state.uncovered();
  for (size_t t = 0; t < candidates_.size(); ++t) {
    const Move& m = candidates_[(start + t) % candidates_.size()];
    // Exact: a move changes the count by at most L / 2, and the count is at most L.
    const bool aspires = m.delta < 0 && now - static_cast<u128>(-m.delta) < best;
    if (tabu.tabu(m.index, step) && !aspires) continue;
    if (!chosen || m.delta < chosen->delta) chosen = m;
  }
  // Every candidate tabu: the least tabu one, so the walk never stalls.
  if (!chosen) {
    for (const Move& m : candidates_) {
      if (!chosen || m.delta < chosen->delta) chosen = m;
    }
  }
  return chosen;
}

}  // namespace amberlode::local

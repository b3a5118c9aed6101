// The move of a local-search step (move_choice.h).
#include "search/local/move_choice.h"

#include <algorithm>

namespace amberlode::local {

MoveChoice::MoveChoice(const Board& state, std::vector<bool> movable, size_t hole_batch)
    : movable_(std::move(movable)), hole_batch_(std::max<size_t>(hole_batch, 1)) {
  moduli_.reserve(state.size());
  for (size_t i = 0; i < state.size(); ++i) moduli_.push_back(state.modulus(i));
  reset(state);
}

void MoveChoice::reset(const Board& state) {
  residues_.resize(state.size());
  for (size_t i = 0; i < state.size(); ++i) residues_[i] = state.residue(i);
  holes_.clear();
  fetched_at_ = 0;
}

bool MoveChoice::covered(uint64_t x, const Board& state) const {
  for (size_t j = 0; j < moduli_.size(); ++j) {
    if (x % moduli_[j] == residues_[j] && state.active(j)) return true;
  }
  return false;
}

std::optional<uint64_t> MoveChoice::draw_hole(const Board& state, Random& random) {
  const uint64_t uncovered = state.uncovered();
  if (uncovered == 0) return std::nullopt;
  // Stale: the count has doubled since the fetch, so most holes are not in the list.
  if (holes_.empty() || uncovered > 2 * fetched_at_) {
    holes_ = state.first_holes(hole_batch_);
    fetched_at_ = uncovered;
  }
  while (!holes_.empty()) {
    const size_t k = static_cast<size_t>(random.below(holes_.size()));
    const uint64_t x = holes_[k];
    if (!covered(x, state)) return x;
    holes_[k] = holes_.back();
    holes_.pop_back();
  }
  holes_ = state.first_holes(hole_batch_);
  fetched_at_ = uncovered;
  // Not empty: the count is above 0.
  return holes_[static_cast<size_t>(random.below(holes_.size()))];
}

std::optional<Move> MoveChoice::choose(const Board& state, const TabuList& tabu, uint64_t step,
                                       uint64_t best, uint32_t walk_per_mille, Random& random) {
  const std::optional<uint64_t> hole = draw_hole(state, random);
  if (!hole) return std::nullopt;
  candidates_.clear();
  for (size_t j = 0; j < moduli_.size(); ++j) {
    if (!movable_[j] || !state.active(j)) continue;
    const uint64_t a = *hole % moduli_[j];
    candidates_.push_back({j, a, state.delta(j, a)});
  }
  if (candidates_.empty()) return std::nullopt;
  if (random.chance(walk_per_mille)) {
    return candidates_[static_cast<size_t>(random.below(candidates_.size()))];
  }
  // The scan starts at a random candidate, so equal scores are shared out evenly.
  const size_t start = static_cast<size_t>(random.below(candidates_.size()));
  std::optional<Move> chosen;
  const uint64_t now = state.uncovered();
  for (size_t t = 0; t < candidates_.size(); ++t) {
    const Move& m = candidates_[(start + t) % candidates_.size()];
    // Exact: a move changes the count by at most L / 2, and the count is at most L.
    const bool aspires = m.delta < 0 && now - static_cast<uint64_t>(-m.delta) < best;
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

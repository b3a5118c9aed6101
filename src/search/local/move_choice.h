// The move of a local-search step. A move must cover some hole, so the step draws an
// uncovered residue x and scores, by its exact delta, every movable class j sent to
// x mod n_j; it takes the best move that is not tabu (a tabu one when it beats the best
// count seen), the least class index among equal scores after a random rotation, or, with
// the walk probability, any of them at random.
//
// The holes come from the state in batches and are kept as a list; a hole drawn from the
// list is tested against the classes first (x lies in class j when x mod n_j is j's
// residue), and dropped once covered. The list is fetched again when it runs dry or has
// gone stale (the count has grown past it), so every draw is a real hole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "search/local/board.h"
#include "search/local/random.h"
#include "search/local/tabu.h"

namespace amberlode::local {

struct Move {
  size_t index = 0;
  uint64_t residue = 0;
  int64_t delta = 0;
};

class MoveChoice {
 public:
  // `movable[i]` says whether class i may move; at most `hole_batch` holes are fetched at a
  // time.
  MoveChoice(const Board& state, std::vector<bool> movable, size_t hole_batch);

  // The move of this step, or nullopt when no class may cover the hole drawn (or nothing is
  // uncovered). `best` is the least count seen, for the aspiration rule.
  std::optional<Move> choose(const Board& state, const TabuList& tabu, uint64_t step, uint64_t best,
                             uint32_t walk_per_mille, Random& random);
  // The caller moved class i to a: the residues kept here follow.
  void moved(size_t i, uint64_t a) { residues_[i] = a; }
  // The caller changed the state by other means (a restart): everything is read again.
  void reset(const Board& state);

 private:
  std::optional<uint64_t> draw_hole(const Board& state, Random& random);
  bool covered(uint64_t x, const Board& state) const;

  std::vector<uint64_t> moduli_;
  std::vector<uint64_t> residues_;
  std::vector<bool> movable_;
  std::vector<uint64_t> holes_;
  uint64_t fetched_at_ = 0;  // the uncovered count when the list was fetched
  size_t hole_batch_;
  std::vector<Move> candidates_;
};

}  // namespace amberlode::local

// The tabu local search over the residues of a family whose moduli are fixed: from the
// state's current residues, each step moves one class to cover a hole (move_choice.h),
// scored by the exact change of the uncovered count; the mover becomes tabu for a while
// (tabu.h), and stalls end in restarts (restart.h). It keeps the best family seen and ends
// when nothing is uncovered, when its step budget is spent, or when the stop flag rises.
// The same seed on the same family walks the same steps.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "search/local/board.h"
#include "search/local/observer.h"

namespace amberlode::local {

struct LocalOptions {
  uint64_t seed = 0;
  uint64_t step_limit = 0;  // 0 for none
  // The tenure of a mover: `tenure` steps plus a random part below `tenure`; 0 for a
  // tenure from the size of the family.
  uint64_t tenure = 0;
  uint32_t walk_per_mille = 20;  // the chance of a random move instead of the best
  uint64_t first_stall = 0;      // steps without a new best before a restart; 0: from k
  size_t hole_batch = 4096;
  // Classes that never move (all may when empty).
  std::vector<bool> frozen;
  const std::atomic<bool>* stop = nullptr;  // read every step
  uint32_t worker = 0;                      // passed on to the observer
};

struct LocalResult {
  bool found = false;  // the best family covers
  uint64_t best_uncovered = 0;
  std::vector<uint64_t> best_residues;  // every class's residue in the best family
  uint64_t steps = 0;
  uint64_t restarts = 0;
  uint64_t improvements = 0;  // the times the best count fell
};

// Runs on `state` (every class active), leaving it at the best family seen.
LocalResult local_search(Board& state, const LocalOptions& options, Observer& observer);

}  // namespace amberlode::local

// The tabu local search loop (local_search.h): the moves, the tabu list and the restarts
// come from their own files; this file only runs them and keeps the best family.
#include "search/local/local_search.h"

#include <algorithm>

#include "search/local/greedy.h"
#include "search/local/move_choice.h"
#include "search/local/random.h"
#include "search/local/restart.h"
#include "search/local/tabu.h"

namespace amberlode::local {

namespace {

// A snapshot of residues only: which classes are active is not recorded, so move_to does not
// restore it either.
std::vector<uint64_t> residues_of(const Board& state) {
  std::vector<uint64_t> residues(state.size());
  for (size_t i = 0; i < state.size(); ++i) residues[i] = state.residue(i);
  return residues;
}

void move_to(Board& state, const std::vector<uint64_t>& residues) {
  for (size_t i = 0; i < state.size(); ++i) {
    // Classes already in place are skipped, as each engine move spends work and may throw.
    if (state.residue(i) != residues[i]) state.move(i, residues[i]);
  }
}

// A restart: the state goes to the best family with a few movable classes sent to random
// residues, or to a fresh greedy completion of the movable classes with random ties.
void restart(Board& state, RestartPolicy::From from, const std::vector<uint64_t>& best,
             const std::vector<size_t>& movable, Random& random, const std::atomic<bool>* stop) {
  if (from == RestartPolicy::From::fresh_greedy) {
    std::vector<size_t> order;
    // Filtering the order of the whole board keeps the movable classes by increasing modulus and
    // leaves the frozen ones where they are.
    for (const size_t i : greedy_order(state)) {
      if (std::find(movable.begin(), movable.end(), i) != movable.end()) order.push_back(i);
    }
    greedy_complete(state, order, &random, stop);
    // Stopped halfway: the classes left out come back at their residues.
    for (const size_t i : order) state.set_active(i, true);
    return;
  }
  move_to(state, best);
  // At least two kicks, and more on large families: up to 31 movable classes give exactly 2, while
  // 160 give 2 to 11. The max keeps the argument of below() from being 0.
  const uint64_t kicks = 2 + random.below(std::max<uint64_t>(movable.size() / 16, 1));
  for (uint64_t t = 0; t < kicks; ++t) {
    // The draws are independent, so a class may be drawn twice or sent to the residue it already
    // has. The list must not be empty, which the loop in local_search checks before it restarts.
    const size_t i = movable[static_cast<size_t>(random.below(movable.size()))];
    state.move(i, random.below(state.modulus(i)));
  }
}

}  // namespace

LocalResult local_search(Board& state, const LocalOptions& options, Observer& observer) {
  const size_t k = state.size();
  std::vector<bool> movable(k, true);
  std::vector<size_t> movers;
  for (size_t i = 0; i < k; ++i) {
    // `frozen` may be shorter than the family; classes past its end are movable.
    if (i < options.frozen.size() && options.frozen[i]) movable[i] = false;
    if (movable[i]) movers.push_back(i);
  }
  Random random(options.seed);
  // With no tenure given it grows slowly with the family: 120 classes give 2 + 10 = 12. It is
  // never 0, which below(tenure) relies on.
  const uint64_t tenure = options.tenure != 0 ? options.tenure : 2 + k / 12;
  TabuList tabu(k, tenure);
  RestartPolicy restarts(options.first_stall != 0 ? options.first_stall : 200 + 40 * k);
  MoveChoice choice(state, movable, options.hole_batch);

  LocalResult result;
  // The starting family counts as the first best, so a board that already covers skips the loop
  // and is reported as found with no steps.
  result.best_uncovered = state.uncovered();
  result.best_residues = residues_of(state);
  uint64_t last_best = 0;
  Progress progress{options.worker, 0, 0, result.best_uncovered, result.best_uncovered};
  for (uint64_t step = 0; result.best_uncovered != 0 && !movers.empty(); ++step) {
    if (options.step_limit != 0 && step >= options.step_limit) break;
    if (options.stop != nullptr && options.stop->load(std::memory_order_relaxed)) break;
    result.steps = step + 1;
    if (restarts.due(step - last_best)) {
      restart(state, restarts.next(), result.best_residues, movers, random, options.stop);
      // The restart moved classes without telling `choice` or `tabu`, so both start afresh from
      // the new state. Setting last_best then gives the new start a full stall period; without it
      // the old stall would still count at the next step.
      choice.reset(state);
      tabu.clear();
      last_best = step;
      progress = {options.worker, step, restarts.restarts(), state.uncovered(),
                  result.best_uncovered};
      observer.progress(progress);
    }
    const std::optional<Move> m =
        choice.choose(state, tabu, step, result.best_uncovered, options.walk_per_mille, random);
    // There may be no move to make; the step still counts, towards both the step limit and the
    // stall.
    if (m) {
      state.move(m->index, m->residue);
      choice.moved(m->index, m->residue);
      tabu.moved(m->index, step, random.below(tenure));
    }
    // Only a strictly lower count resets the stall, so wandering among families that tie with the
    // best still leads to a restart.
    if (state.uncovered() < result.best_uncovered) {
      result.best_uncovered = state.uncovered();
      result.best_residues = residues_of(state);
      ++result.improvements;
      last_best = step;
    }
    // Reports after every 4096 steps: step counts from 0, so step 4095 is reported as 4096.
    if ((step & 4095) == 4095) {
      progress = {options.worker, step + 1, restarts.restarts(), state.uncovered(),
                  result.best_uncovered};
      observer.progress(progress);
    }
  }
  result.restarts = restarts.restarts();
  result.found = result.best_uncovered == 0;
  // The walk may end on a worse family than its best, so the board goes back to the residues
  // reported in the result.
  move_to(state, result.best_residues);
  return result;
}

}  // namespace amberlode::local

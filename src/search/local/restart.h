// When the local search starts again, and from where. A run that has not lowered its best
// count for `stall` steps restarts; the stall allowed grows by half at each restart, so
// short runs explore early and long ones dig deep later. Most restarts go back to the best
// family seen and kick a few classes to random residues (its neighbourhood is where
// covers lie); every fourth one starts afresh from a greedy completion with random ties.
#pragma once

#include <cstdint>

namespace amberlode::local {

class RestartPolicy {
 public:
  enum class From { best_kicked, fresh_greedy };

  explicit RestartPolicy(uint64_t first_stall) : stall_(first_stall) {}

  // Whether to restart, `since_best` steps after the best count last fell.
  bool due(uint64_t since_best) const { return since_best >= stall_; }
  // The restart taken now; the next one waits longer.
  From next() {
    ++restarts_;
    stall_ += stall_ / 2;
    return restarts_ % 4 == 0 ? From::fresh_greedy : From::best_kicked;
  }
  uint64_t restarts() const { return restarts_; }

 private:
  uint64_t stall_;
  uint64_t restarts_ = 0;
};

}  // namespace amberlode::local

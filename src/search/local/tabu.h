// The tabu list of the local search: a class that has just moved may not move again for
// `tenure` steps, unless the move reaches a count below the best seen (the aspiration
// rule). It keeps the search from undoing its last steps and cycling on a plateau.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace amberlode::local {

class TabuList {
 public:
  TabuList(size_t classes, uint64_t tenure) : until_(classes, 0), tenure_(tenure) {}

  bool tabu(size_t i, uint64_t step) const { return step < until_[i]; }
  // Class i moved at `step`; `extra` lengthens its tenure (a random part, so that
  // classes freed at the same step do not come back together).
  void moved(size_t i, uint64_t step, uint64_t extra) { until_[i] = step + tenure_ + extra; }
  void clear() { std::fill(until_.begin(), until_.end(), 0); }
  uint64_t tenure() const { return tenure_; }

 private:
  std::vector<uint64_t> until_;
  uint64_t tenure_;
};

}  // namespace amberlode::local

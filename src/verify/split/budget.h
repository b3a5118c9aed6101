// The work a split may spend: about one unit per class looked at in a node, per residue
// marked at a leaf, per residue tried by a hole search. Every client of the split counts
// against one of these, shared by as many splits as the caller likes. The caller's Cancel
// hook is polled as the units are spent; once it has fired the budget is spent for good,
// whatever its limit is raised to, so a split stops as it would over budget.
#pragma once

#include <cstdint>

#include "base/cancel.h"

namespace amberlode {

struct WorkBudget {
  uint64_t limit = 0;
  uint64_t spent = 0;
  // The total at which the hook is next polled; once it has fired, 0, so that
  // every spend after it takes the slow path and answers false.
  uint64_t poll_at = CANCEL_POLL_UNITS;

  // Counts `work` units; whether the total still lies within the limit.
  bool spend(uint64_t work) {
    spent += work;
    if (spent >= poll_at) [[unlikely]]
      return poll();
    return spent <= limit;
  }
  bool within() const { return spent <= limit && poll_at != 0; }

 private:
  bool poll() {
    if (poll_at == 0 || cancel_requested()) {
      poll_at = 0;
      return false;
    }
    poll_at = spent + CANCEL_POLL_UNITS;
    return spent <= limit;
  }
};

}  // namespace amberlode

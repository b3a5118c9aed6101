// The work a split may spend: about one unit per class looked at in a node, per residue
// marked at a leaf, per residue tried by a hole search. Every client of the split counts
// against one of these, shared by as many splits as the caller likes.
#pragma once

#include <cstdint>

namespace amberlode {

struct WorkBudget {
  uint64_t limit = 0;
  uint64_t spent = 0;

  // Counts `work` units; whether the total still lies within the limit.
  bool spend(uint64_t work) {
    spent += work;
    return spent <= limit;
  }
  bool within() const { return spent <= limit; }
};

}  // namespace amberlode

// Repair by exact search where the local search stalls with a few holes: most classes are
// frozen at their residues, a few (those whose loss uncovers least, with random jitter)
// are taken out, and a complete search places them to cover the holes left, or proves
// that these free classes cannot. Each hole is covered by some free class j at
// hole mod n_j, so the search branches on the classes for the first uncovered hole, and
// prunes when the free classes left, each at its best residue, cannot cover what remains.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "search/local/board.h"
#include "search/local/random.h"

namespace amberlode::local {

struct RepairOptions {
  size_t free_classes = 16;  // how many classes to take out
  size_t hole_limit = 2048;  // the most holes the search takes on (else fewer are freed)
  uint64_t node_limit = 20000;
  const std::atomic<bool>* stop = nullptr;
};

struct RepairResult {
  bool covered = false;  // the state now covers
  uint64_t nodes = 0;
};

// One attempt. On success the state covers (free classes not needed stay at their old
// residues); otherwise it is as it was.
RepairResult repair_holes(Board& state, const RepairOptions& options, Random& random);

}  // namespace amberlode::local

// The exact search: given moduli, residues whose classes cover Z/L, or the proof that none
// do. Complete in both directions: it branches on an uncovered residue x over every
// unused class that may still take x (a_j = x mod n_j), bars each class tried from x in
// the branches after it (a cover in which it holds x lies in its own branch), closes a
// branch by the cover bound, and breaks the symmetries of Z/L first (symmetry.h).
#pragma once

#include <amberlode/types.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "search/exact/bound.h"
#include "search/exact/choice.h"
#include "search/exact/cover_state.h"
#include "search/exact/tracer.h"

namespace amberlode::exact {

// Moduli the exact search can take: distinct, each at least 2, at most EXACT_CLASS_LIMIT
// of them, their period at most EXACT_PERIOD_LIMIT.
struct ExactProblem {
  std::vector<uint32_t> moduli;
  uint32_t period = 0;
};
enum class ProblemError { none, empty, too_small, repeated, too_many, period_too_large };
ProblemError make_problem(std::span<const u128> moduli, ExactProblem& problem);

inline constexpr uint64_t RESTART_FIRST_NODES = 4096;
inline constexpr uint64_t RESTART_GROWTH = 3;

struct ExactOptions {
  BranchOrder order = BranchOrder::fewest_candidates;
  BoundStrength bound = BoundStrength::slices;
  bool symmetry = true;
  uint64_t seed = 0;  // ties among residues; the same seed walks the same tree
  // The part of the tree this walk covers: the nodes at the split depth, numbered in walk
  // order, whose number is `part` modulo `parts`. The parts together are the whole tree.
  uint32_t part = 0;
  uint32_t parts = 1;
  uint64_t node_limit = 0;  // the nodes to visit before stopping; 0 for no limit
  // Walks of growing node limits under changing seeds until one ends (exact_search.cc);
  // never in a part of a split, whose parts must walk the same tree.
  bool restarts = true;
  uint64_t restart_nodes = RESTART_FIRST_NODES;  // the first walk's node limit
  // Read every few hundred nodes: true stops the walk.
  const std::atomic<bool>* stop = nullptr;
};

struct ExactResult {
  enum class Status { found, none, stopped };
  Status status = Status::stopped;
  // When found: every class's residue, and whether the class is in the cover, which is
  // irredundant (each class in it holds a residue no other class of it holds).
  std::vector<uint32_t> residues;
  std::vector<bool> in_cover;
  uint64_t nodes = 0;  // over every restart
  uint64_t bound_leaves = 0;
  uint64_t seed = 0;         // the seed of the walk that ended: alone, it walks the same tree
  uint32_t split_depth = 0;  // 0 when the walk is whole
  // The least uncovered count seen at any node (the uncovered count left by the best
  // partial placement), and that placement: `best_residues` with `best_used`.
  uint32_t best_uncovered = 0;
  std::vector<uint32_t> best_residues;
  std::vector<bool> best_used;
};

ExactResult exact_search(const ExactProblem& problem, const ExactOptions& options, Tracer& tracer);

}  // namespace amberlode::exact

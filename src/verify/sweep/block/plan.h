// The plan of a fast residue sweep, made once from the class list before the first block:
// which classes are combined into periodic patterns, which are swept one residue at a
// time, and which must still be shown essential during the sweep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/residue_class.h"
#include "verify/sweep/block/pattern.h"
#include "verify/sweep/class.h"
#include "verify/sweep_result.h"

namespace amberlode {

// How a plan is made. The defaults are the checker's; tests vary them to drive every path
// of the sweep against the literal sweep (many blocks on a short period, patterns where
// the cost model would take none, several small patterns, no patterns at all).
struct PlanOptions {
  // Blocks of 2^16 residues: three bitsets of 8 KiB each (once, twice, once only) stay in
  // the first-level cache while every pattern and hit of the block is laid over them.
  unsigned block_shift = 16;  // 6 (one word) to 16
  // All patterns together, well inside the second-level cache and, with the rest of the
  // sweep's state, within 512 KiB (see the bound in block.cc).
  size_t pattern_budget = size_t{400} * 1024;
  // Each pattern costs a pass over every block word, so the cost model takes few; the
  // cap only bounds the planning loop, and lies well above what any family of the
  // benchmark series takes (bench/README.md).
  size_t max_patterns = 16;
  // No pattern of a longer period is taken.
  uint32_t max_pattern_period = UINT32_MAX;
  // Take every pattern that saves any single hit at all, whatever it costs itself.
  bool patterns_at_any_cost = false;
  // The family is known not to cover (the split found a hole): the sweep only looks for
  // the smallest hole, and no class is tested for a residue of its own.
  bool coverage_only = false;
};

struct SweepPlan {
  uint32_t period = 0;
  unsigned block_shift = 0;
  size_t class_count = 0;
  std::vector<PeriodicPattern> patterns;
  // Classes outside every pattern, in file order.
  std::vector<SweepClass> hit_classes;
  // Classes inside a pattern whose essentiality the sweep must establish.
  std::vector<SweepClass> tested_pattern_classes;
  // The first class (in file order) known before the sweep never to be essential, or
  // class_count: one that lies inside an earlier class, or one of whose residues every
  // one is covered by another class of its own pattern. No later class needs testing at
  // all: whatever they turn out to be, the first inessential class is at most this one.
  // With coverage_only it is 0, so that no class is tested at all.
  size_t first_known_inessential = 0;
};

// `classes` are admitted (2 <= n_1 < ... < n_k, a_j < n_j, n_j | period) and `period`,
// their least common multiple, is at most SAFETY_LIMIT.
SweepPlan plan_sweep(std::span<const ResidueClass> classes, uint32_t period,
                     const PlanOptions& options = {});

}  // namespace amberlode

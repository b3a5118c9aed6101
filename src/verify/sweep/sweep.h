// The residue sweep used by the checker: decides coverage and essentiality of an
// admitted family over one full period, with exactly the results of the literal sweep
// (sweep_literal.h). This file is the dispatcher; the work is done by two methods, each
// exact, in folders of their own, after a marking pass that is cheap enough to run first.
//
//  - The marking pass (../marking.h) marks the first PREFIX_RESIDUES residues: an early hole
//    ends the sweep at once, and over a period up to MARKING_PERIOD it is the whole sweep.
//  - The split (split/, the decision's use of the prime split of ../split/): the question
//    over Z/L splits along the prime powers of L (smallest prime first) into questions over
//    Z/(L/q), one per group of residues mod q that no class tells apart; equal subproblems
//    are memoised, small ones end in a bitset sweep, and the smallest hole is found by a
//    search over the split tree. Its cost
//    depends on the structure of the family, not on L; when its tree grows past a budget
//    it gives up.
//  - The block sweep (block/), behind the split for every admitted period: a plan is made
//    once (containment of classes, a cost model choosing periodic patterns on the divisor
//    lattice), then the period is swept in blocks of 2^16 residues in increasing order,
//    each block as two bitsets (covered at least once, at least twice) built from the
//    patterns and a calendar of single hits. The first residue in neither is the smallest
//    hole; residues covered once are where classes show a residue of their own.
//
// Reading order, folder by folder:
//  - here: class.h (a class in 32 bits), then this file and sweep.cc; the word helpers
//    (../bits.h) and the marking of a stretch of residues (../marking.h), used by the pass
//    and by the split's leaves, lie below this folder;
//  - split/: split.h (the method and its budget), tree.h (the recursion with its budgets,
//    on the split's node, memo and group walk of ../split/), hole_search.h (the smallest
//    hole), and split.cc, which runs them;
//  - block/: lattice.h (divisors of the period), containment.h, choice.h (cost model and
//    pattern choice), pattern.h, calendar.h (single hits), probe.h (essentiality), plan.h,
//    block.h and block.cc.
// Figures: bench/README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "verify/residue_class.h"
#include "verify/sweep/split/split.h"
#include "verify/sweep_result.h"

namespace amberlode {

// Which step of the checker's sweep decided, and what the split spent: the tests and the
// benchmark hold each method to its budget with it.
struct SweepStats {
  enum class Method {
    none,     // undecided: above SAFETY_LIMIT, past the split's budget
    literal,  // the literal sweep (a family never admitted, or the shortest periods)
    marking,  // the marking pass over a prefix, or over the whole of a short period
    split,
    block,  // the block sweep, behind a split that gave up
  };
  Method method = Method::none;
  uint64_t split_nodes = 0;  // spent by the split, when it ran
  uint64_t split_work = 0;
};

// Same contract as sweep_residues_literal; `period` is at most SAFETY_LIMIT. With `stats`,
// says there how it was decided.
SweepResult sweep_residues(std::span<const ResidueClass> classes, u128 period,
                           SweepStats* stats = nullptr);

// The same for a period below 2^64 (a library caller's larger limit): nullopt when the
// period is above SAFETY_LIMIT and the split does not decide within `work_budget` units.
std::optional<SweepResult> sweep_residues_within(std::span<const ResidueClass> classes, u128 period,
                                                 uint64_t work_budget);

// The choice with the split's budget given (tests drive the fallback with a small one):
// nullopt only above SAFETY_LIMIT, where no block sweep stands behind the split.
std::optional<SweepResult> sweep_residues(std::span<const ResidueClass> classes, u128 period,
                                          const SplitBudget& budget, SweepStats* stats = nullptr);

}  // namespace amberlode

// The split sweep: decides coverage and essentiality of a family over Z/L from the prime
// powers of L, without touching every residue. With q = p^e exactly dividing L and
// L = q * M, a residue r is the pair (r mod q, r mod M), and a class a (mod n) holds r
// exactly when r = a (mod gcd(n, q)) and r = a (mod n / gcd(n, q)). For each t in Z/q the
// classes with t = a (mod gcd(n, q)) are active and project to a family on Z/M; the family
// covers Z/L exactly when every projected family covers, and a class has a residue of its
// own exactly when it has one in some projected family. Values of t that no class tells
// apart (grouped through the p-adic digits of the residues) share one subproblem, equal
// subproblems are memoised, and small ones end in a bitset sweep. The smallest hole is
// found by a search over the split tree, residues rebuilt by the Chinese remainder theorem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/u128.h"
#include "verify/residue_class.h"
#include "verify/sweep_result.h"

namespace amberlode {

// What the split may spend before it gives up: nodes of the split tree (every subproblem
// visited, memo hits included) and work (about one unit per class looked at in a node,
// per residue marked in a bitset sweep, per branch tried by the hole search).
struct SplitBudget {
  uint64_t nodes = 0;
  uint64_t work = 0;
  // The search for the smallest hole, once the family is known not to cover, may spend
  // this much more work (and `nodes` more nodes) on its own: where a forward sweep stands
  // behind it, a search that does not find the hole soon should give way early.
  uint64_t search_work = 0;
  // When that search gives up, a marking pass over the first `search_prefix` residues
  // finds a hole that is early but past what the caller's own prefix pass covered.
  uint64_t search_prefix = 0;
};

struct SplitOutcome {
  bool decided = false;   // false: the budget ran out, and `result` means nothing
  bool has_hole = false;  // the family does not cover (known even when not decided)
  SweepResult result;
  uint64_t nodes = 0;  // spent, for the benchmark's scaling table
  uint64_t work = 0;
};

// The checker's budget for the split of a period within SAFETY_LIMIT, where the block
// sweep stands behind it. The split pays only while its tree stays small, so it gives
// way once it has visited SPLIT_NODE_BUDGET nodes, or spent work of one unit per 64
// residues of the period (a small share of what the block sweep, whose cost grows with
// the period, would spend) and at least SPLIT_MIN_WORK, so that the work of the shortest
// periods is not cut short by the period's share.
inline constexpr uint64_t SPLIT_NODE_BUDGET = 1 << 14;
inline constexpr uint64_t SPLIT_MIN_WORK = 1 << 16;
// The hole search gives way sooner: at SEARCH_WORK_PER_CLASS units a class and
// SEARCH_MIN_WORK, about what making the block sweep's plan costs. A search that pays
// does so at once; one that finds no early branch to cut only delays the block sweep,
// which stops at the hole, and an early hole is soon reached.
inline constexpr uint64_t SEARCH_WORK_PER_CLASS = 32;
inline constexpr uint64_t SEARCH_MIN_WORK = 4096;
// Behind a search that gave up, a second marking pass over this many residues (4 KiB of
// coverage bits) finds a hole there before the block sweep is planned.
inline constexpr uint64_t SEARCH_PREFIX_RESIDUES = uint64_t{1} << 15;

// The budget above for a family of `classes` classes over `period` (at most SAFETY_LIMIT).
SplitBudget default_split_budget(u128 period, size_t classes);

// `classes` are admitted (distinct moduli above 1, a_j < n_j, n_j | period) with common
// period `period`; `shown_essential[j]` is set for the classes already known to have a
// residue of their own (by a marking pass over a prefix, say). The result is that of the literal
// sweep.
SplitOutcome split_sweep(std::span<const ResidueClass> classes, uint64_t period,
                         std::vector<uint8_t> shown_essential, const SplitBudget& budget);

}  // namespace amberlode

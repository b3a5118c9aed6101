// The split tree's recursion with its budgets. A node is the family projected onto the
// primes of the period not yet split off; a visit decides whether it has a hole and, in
// full mode, which of its classes still sought alone cover one of its residues. A class
// of modulus 1 decides a node at once, too few residues (a density sum below the period)
// mean a hole, equal nodes are answered from the memo, a node of a short period ends in a
// bitset sweep, and any other splits along its smallest prime into the groups of
// group_walk.h; the memo answers for nodes met before (memo.h). Every node visited and every unit
// of work is counted against the budget, and a visit that runs past it ends with `over`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/factor.h"
#include "verify/marking.h"
#include "verify/residue_class.h"
#include "verify/split/budget.h"
#include "verify/split/group_walk.h"
#include "verify/split/leaf.h"
#include "verify/split/memo.h"
#include "verify/split/node.h"
#include "verify/split/primes.h"
#include "verify/split/scratch.h"
#include "verify/sweep/split/split.h"

namespace amberlode {

// covered: no hole (and in full mode every class's own residues here were looked for);
// hole: a residue of the subproblem lies in none of its classes; over: out of budget.
enum class NodeStatus { covered, hole, over };

// What the memo knows of a node: it has a hole; it covers; it covers and every class
// still looked for has been looked for. Each holds for every later node with its key.
enum class MemoState : uint8_t { none, covers, covers_full, has_hole };

class SplitTree {
 public:
  // full: coverage, and a residue of its own for each class still looked for (a hole
  // anywhere ends the whole question, for then the family does not cover). exists:
  // whether there is a hole at all.
  enum class Mode { full, exists };

  // The arguments of split_sweep (split.h).
  SplitTree(std::span<const ResidueClass> classes, uint64_t period,
            std::vector<uint8_t> shown_essential, const SplitBudget& budget);

  NodeStatus visit(std::span<const SplitClass> node, Mode mode);

  // Calls each(group, child) for every group of values t of the split of `node` at prime
  // `i` (group_walk.h), with the projected family that its values share, until one returns
  // other than covered. Ends with `over` when the nodes' lists would pass their bound.
  template <class Each>
  NodeStatus for_each_group(std::span<const SplitClass> node, size_t i, Each each) {
    work_.spend(node.size());
    if (scratch_.bytes() > list_budget_) return NodeStatus::over;
    const ScratchPool::Lease lease(&scratch_);
    GroupWalk walk((*lease).walk, node, primes_[i], uint16_t(1u << i));
    work_.spend(walk.deep_classes());
    return walk.for_each(each, NodeStatus::covered, NodeStatus::over, &work_);
  }

  // Counts one node and `work` units; whether both stay within the budget.
  bool spend(uint64_t work) {
    ++nodes_;
    return work_.spend(work) && nodes_ <= node_limit_;
  }
  void add_work(uint64_t work) { work_.spend(work); }
  bool within_work() const { return work_.within(); }
  // From here on the budget is what the hole search may spend: `nodes` more nodes and
  // `search_work` more work.
  void start_search() {
    node_limit_ = nodes_ + budget_.nodes;
    work_.limit = work_.spent + budget_.search_work;
  }

  std::span<const SplitClass> root() const { return root_; }
  uint64_t period() const { return period_; }
  const SplitBudget& budget() const { return budget_; }
  const SplitPrimes& primes() const { return primes_; }
  // The primes of a node's moduli, as a mask.
  uint16_t primes_of(std::span<const SplitClass> node) const;
  // found()[j]: class j has shown a residue of its own.
  const std::vector<uint8_t>& found() const { return found_; }
  StretchMarks& marks() { return marks_; }
  uint64_t nodes() const { return nodes_; }
  uint64_t work() const { return work_.spent; }

  // The memo's bounds: with the table and a mark a class, it stays within
  // SplitMemo::bytes_for(MEMO_LIMITS, classes).
  static constexpr MemoLimits MEMO_LIMITS = {size_t{16} * 1024, 4096, true};

 private:
  bool sought(const SplitClass& c) const { return found_[c.index] == 0; }
  void remember(MemoKey key, std::span<const SplitClass> node, MemoState state);
  NodeStatus visit_beside_whole(std::span<const SplitClass> node, const SplitClass& whole);
  NodeStatus leaf(std::span<const SplitClass> node, uint64_t period, Mode mode);
  NodeStatus split(std::span<const SplitClass> node, uint16_t mask, Mode mode);

  uint64_t period_;
  SplitPrimes primes_;
  std::vector<uint8_t> found_;
  SplitBudget budget_;
  size_t list_budget_;
  uint64_t nodes_ = 0;
  uint64_t node_limit_;
  WorkBudget work_;
  std::vector<SplitClass> root_;
  StretchMarks marks_;  // the bitset sweep's, reused
  NodeKeys keys_;
  SplitMemo<MemoState> memo_;
  ScratchPool scratch_;
};

}  // namespace amberlode

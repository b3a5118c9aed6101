// The split tree's recursion with its budgets. A node is the family projected onto the
// primes of the period not yet split off; a visit decides whether it has a hole and, in
// full mode, which of its classes still sought alone cover one of its residues. A class
// of modulus 1 decides a node at once, too few residues (a density sum below the period)
// mean a hole, equal nodes are answered from the memo, a node of a short period ends in a
// bitset sweep, and any other splits along its smallest prime into the groups of
// group_walk.h. Every node visited and every unit of work is counted against the budget,
// and a visit that runs past it ends with `over`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/factor.h"
#include "verify/marking.h"
#include "verify/residue_class.h"
#include "verify/split/group_walk.h"
#include "verify/split/memo.h"
#include "verify/split/node.h"
#include "verify/sweep/split/split.h"

namespace amberlode {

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
    work_ += node.size();
    if (list_bytes() > list_budget_) return NodeStatus::over;
    const Lease lease(this);
    GroupWalk walk((*lease).walk, node, primes_[i], uint16_t(1u << i), &work_);
    return walk.for_each(each);
  }

  // Counts one node and `work` units; whether both stay within the budget.
  bool spend(uint64_t work) {
    ++nodes_;
    work_ += work;
    return nodes_ <= budget_.nodes && work_ <= budget_.work;
  }
  void add_work(uint64_t work) { work_ += work; }
  bool within_work() const { return work_ <= budget_.work; }
  // From here on the budget is what the hole search may spend: `nodes` more nodes and
  // `search_work` more work.
  void start_search() {
    budget_.nodes = nodes_ + budget_.nodes;
    budget_.work = work_ + budget_.search_work;
  }

  std::span<const SplitClass> root() const { return root_; }
  uint64_t period() const { return period_; }
  const SplitBudget& budget() const { return budget_; }
  const PrimePower& prime(size_t i) const { return primes_[i]; }
  // The primes of a node's moduli, as a mask, and the period that they make.
  uint16_t primes_of(std::span<const SplitClass> node) const;
  uint64_t period_of(uint16_t mask) const;
  // found()[j]: class j has shown a residue of its own.
  const std::vector<uint8_t>& found() const { return found_; }
  StretchMarks& marks() { return marks_; }
  uint64_t nodes() const { return nodes_; }
  uint64_t work() const { return work_; }

  // A subproblem's period at or below LEAF_PERIOD ends the split in a bitset sweep: its
  // marks (two bitsets of LEAF_PERIOD bits) stay in the first-level cache, where marking
  // every residue is cheaper than another split.
  static constexpr uint64_t LEAF_PERIOD = 4096;

 private:
  // Lists that a node fills and empties again, kept per depth of the recursion so that
  // a node allocates nothing once its depth has been reached before.
  struct Scratch {
    GroupWalk::Lists walk;
    std::vector<SplitClass> others;
  };
  // The scratch of the next depth, for as long as the lease lives.
  class Lease {
   public:
    explicit Lease(SplitTree* tree) : tree_(tree) {
      if (tree_->pool_.size() == tree_->leased_) {
        tree_->pool_.push_back(std::make_unique<Scratch>());
      }
      scratch_ = tree_->pool_[tree_->leased_++].get();
    }
    ~Lease() { --tree_->leased_; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Scratch& operator*() const { return *scratch_; }

   private:
    SplitTree* tree_;
    Scratch* scratch_;
  };

  bool sought(const SplitClass& c) const { return found_[c.index] == 0; }
  size_t list_bytes() const;
  NodeStatus visit_beside_whole(std::span<const SplitClass> node, const SplitClass& whole);
  NodeStatus leaf(std::span<const SplitClass> node, uint64_t period, Mode mode);
  NodeStatus split(std::span<const SplitClass> node, uint16_t mask, Mode mode);

  uint64_t period_;
  std::vector<PrimePower> primes_;
  std::vector<uint8_t> found_;
  SplitBudget budget_;
  size_t list_budget_;
  uint64_t nodes_ = 0;
  uint64_t work_ = 0;
  std::vector<SplitClass> root_;
  StretchMarks marks_;  // the bitset sweep's, reused
  SplitMemo memo_;
  std::vector<std::unique_ptr<Scratch>> pool_;
  size_t leased_ = 0;
};

}  // namespace amberlode

// The hole search; see hole_search.h.
#include "verify/sweep/split/hole_search.h"

#include <algorithm>
#include <span>

#include "base/arith.h"
#include "verify/split/crt_order.h"

namespace amberlode {

namespace {

class HoleSearch {
 public:
  HoleSearch(SplitTree& tree, uint64_t* best) : tree_(tree), best_(best) {}

  // The least residue r below *best with r = c (mod cq) whose residue modulo the node's
  // period is a hole of the node, into *best; `cq` is the product of the prime powers
  // split off above, coprime to the node's period. Returns over when out of budget.
  NodeStatus least_hole(std::span<const SplitClass> node, uint64_t c, uint64_t cq) {
    const NodeStatus has = tree_.visit(node, SplitTree::Mode::exists);
    if (has != NodeStatus::hole) return has;
    return least_hole_of_holed(node, c, cq);
  }

 private:
  // The same for a node known to have a hole.
  NodeStatus least_hole_of_holed(std::span<const SplitClass> node, uint64_t c, uint64_t cq) {
    if (c >= *best_) return NodeStatus::covered;
    const SplitPrimes& primes = tree_.primes();
    const uint16_t mask = tree_.primes_of(node);
    const uint64_t period = primes.period_of(mask);
    if (period <= LEAF_PERIOD) return least_in_leaf(node, period, c, cq);
    const size_t i = primes.next(mask);
    const PrimePower& pp = primes[i];
    const uint64_t inverse = inverse_mod(cq % pp.power, pp.power);  // cq^-1 mod q
    return tree_.for_each_group(node, i, [&](const Group& g, std::span<const SplitClass> child) {
      // Every value of the group shares the child, so a child without holes is passed over
      // once for all of them.
      const NodeStatus has = tree_.visit(child, SplitTree::Mode::exists);
      if (has != NodeStatus::hole) return has;
      return least_in_group(g, child, pp, inverse, c, cq);
    });
  }

  // Every hole s of a leaf gives r = c + cq * ((s - c) / cq mod period), the least of its
  // lifts.
  NodeStatus least_in_leaf(std::span<const SplitClass> node, uint64_t period, uint64_t c,
                           uint64_t cq) {
    StretchMarks& marks = tree_.marks();
    tree_.add_work(marks.mark_coverage(node, period));
    const CrtLift lift(c, cq, period);
    marks.for_each_hole([&](uint64_t s) {
      *best_ = std::min(*best_, c + cq * lift.offset(s));
      tree_.add_work(1);
    });
    return tree_.within_work() ? NodeStatus::covered : NodeStatus::over;
  }

  // The values of group `g` of the split at q = pp.power, whose shared child has a hole,
  // in increasing order of their residues (crt_order.h).
  NodeStatus least_in_group(const Group& g, std::span<const SplitClass> child, const PrimePower& pp,
                            uint64_t inverse, uint64_t c, uint64_t cq) {
    for (CrtOrder o(g, pp, inverse, c, cq); !o.done(); o.advance()) {
      const u128 cprime = o.residue();
      if (cprime >= *best_) break;
      if (!tree_.spend(1)) return NodeStatus::over;
      if (o.excluded()) continue;
      const NodeStatus s = least_hole_of_holed(child, static_cast<uint64_t>(cprime), cq * pp.power);
      if (s == NodeStatus::over) return s;
    }
    return NodeStatus::covered;
  }

  SplitTree& tree_;
  uint64_t* best_;
};

}  // namespace

NodeStatus search_least_hole(SplitTree& tree, uint64_t* best) {
  return HoleSearch(tree, best).least_hole(tree.root(), 0, 1);
}

}  // namespace amberlode

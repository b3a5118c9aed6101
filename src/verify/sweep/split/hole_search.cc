// The hole search; see hole_search.h.
#include "verify/sweep/split/hole_search.h"

#include <algorithm>
#include <bit>
#include <span>

#include "base/arith.h"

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
    const uint16_t mask = tree_.primes_of(node);
    const uint64_t period = tree_.period_of(mask);
    if (period <= SplitTree::LEAF_PERIOD) return least_in_leaf(node, period, c, cq);
    const size_t i = static_cast<size_t>(std::countr_zero(mask));
    const PrimePower& pp = tree_.prime(i);
    const uint64_t inverse = inverse_mod(cq % pp.power, pp.power);  // cq^-1 mod q
    return tree_.for_each_group(node, i, [&](const Group& g, std::span<const SplitClass> child) {
      // Every value of the group shares the child, so a child without holes is passed over
      // once for all of them.
      const NodeStatus has = tree_.visit(child, SplitTree::Mode::exists);
      if (has != NodeStatus::hole) return has;
      return least_in_group(g, child, pp, inverse, c, cq);
    });
  }

  // Every hole s of a leaf gives r = c + cq * ((s - c) / cq mod period).
  NodeStatus least_in_leaf(std::span<const SplitClass> node, uint64_t period, uint64_t c,
                           uint64_t cq) {
    StretchMarks& marks = tree_.marks();
    tree_.add_work(marks.mark_coverage(node, period));
    const uint64_t inverse = inverse_mod(cq % period, period);
    const uint64_t cm = c % period;
    marks.for_each_hole([&](uint64_t s) {
      const uint64_t u = mul_mod((s + period - cm) % period, inverse, period);
      *best_ = std::min(*best_, c + cq * u);
      tree_.add_work(1);
    });
    return tree_.within_work() ? NodeStatus::covered : NodeStatus::over;
  }

  // The values t of group `g` of the split at q = pp.power, whose shared child has a
  // hole, in increasing order of c' = CRT(c mod cq, t mod q) = c + cq * u with
  // u = (t - c) / cq mod q (`inverse` is cq^-1 mod q): u runs through u0 + p^depth * x.
  NodeStatus least_in_group(const Group& g, std::span<const SplitClass> child, const PrimePower& pp,
                            uint64_t inverse, uint64_t c, uint64_t cq) {
    const uint64_t p = pp.prime;
    const uint64_t q = pp.power;
    uint64_t pd = 1;
    for (unsigned d = 0; d < g.depth; ++d) pd *= p;
    const uint64_t u0 = mul_mod((g.prefix + pd - c % pd) % pd, inverse % pd, pd);
    const uint64_t count = q / pd;  // values of x
    // Digit `depth` of t for x = 0, and how it moves with x: t = c + cq * u mod q.
    const uint64_t cq_p = cq % p;
    uint64_t digit = 0;
    if (!g.excluded.empty()) {
      const uint64_t pd1 = pd * p;
      const uint64_t t0 = static_cast<uint64_t>((u128{c} + u128{cq} * u0) % pd1);
      digit = t0 / pd;
    }
    for (uint64_t x = 0; x < count; ++x) {
      const u128 cprime = u128{c} + u128{cq} * (u0 + pd * x);
      if (cprime >= *best_) break;
      if (!tree_.spend(1)) return NodeStatus::over;
      bool skip = false;
      if (!g.excluded.empty()) {
        skip = std::find(g.excluded.begin(), g.excluded.end(), digit) != g.excluded.end();
        digit = (digit + cq_p) % p;
      }
      if (skip) continue;
      const NodeStatus s = least_hole_of_holed(child, static_cast<uint64_t>(cprime), cq * q);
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

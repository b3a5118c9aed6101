// The counter; see counter.h. Residues and moduli are below the period, which is below
// 2^64, and a count never exceeds the period: each is held in 64 bits, and every product
// of two of them is taken in 128 bits or bounded by the period first.
#include "verify/count/counter.h"

#include <algorithm>
#include <queue>

#include "base/arith.h"
#include "base/factor.h"
#include "verify/count/restrict.h"
#include "verify/marking.h"
#include "verify/split/crt_order.h"
#include "verify/split/group_walk.h"
#include "verify/split/leaf.h"
#include "verify/split/memo.h"
#include "verify/split/primes.h"
#include "verify/split/scratch.h"

namespace amberlode {

namespace {

// Each memo keeps at most this many stored numbers (class positions, histogram pairs,
// private counts, 16 bytes at most each) and this many keys, and then stops taking more:
// it only saves work, never changes a count. The three memos stay within about 8 MiB.
constexpr MemoLimits MEMO_LIMITS = {size_t{1} << 17, size_t{1} << 15};

// A node's histogram is summed in an array by multiplicity while the weights of its
// classes add up to less than this beyond twice its classes (8 bytes an entry): the array
// then costs no more than the walk over the node's classes, or a few kilobytes.
constexpr uint64_t DENSE_MULTIPLICITY = 4096;

// (position, residues it alone covers), by position.
using Privates = std::vector<std::pair<uint32_t, uint64_t>>;

// Sums (key, count) pairs with equal keys, sorted by key.
template <class Key>
void merge_sorted(std::vector<std::pair<Key, uint64_t>>* pairs) {
  std::sort(pairs->begin(), pairs->end());
  size_t out = 0;
  for (size_t i = 0; i < pairs->size(); ++i) {
    if (out > 0 && (*pairs)[out - 1].first == (*pairs)[i].first) {
      (*pairs)[out - 1].second += (*pairs)[i].second;
    } else {
      (*pairs)[out++] = (*pairs)[i];
    }
  }
  pairs->resize(out);
}

}  // namespace

class Counter::Impl {
 public:
  // Exact: a family of 2^32 classes or more is never counted (the report refuses it).
  Impl(std::span<const WeightedClass> classes, uint64_t period, WorkBudget* budget,
       SplitPrimes primes)
      : family_(classes.begin(), classes.end()),
        period_(period),
        primes_(std::move(primes)),
        budget_(budget),
        root_(split_root(std::span<const WeightedClass>(family_), primes_)),
        keys_(classes.size()),
        uncovered_memo_(classes.size(), MEMO_LIMITS),
        histogram_memo_(classes.size(), MEMO_LIMITS),
        private_memo_(classes.size(), MEMO_LIMITS) {}

  std::optional<uint64_t> uncovered() {
    uint64_t u = 0;
    if (!count_uncovered(root_, &u)) return std::nullopt;
    return u * (period_ / period_of(root_));
  }

  std::optional<Histogram> histogram() {
    Histogram h;
    if (!count_histogram(root_, &h)) return std::nullopt;
    const uint64_t scale = period_ / period_of(root_);
    for (auto& [m, count] : h) count *= scale;
    return h;
  }

  std::optional<std::vector<uint64_t>> private_counts() {
    Privates p;
    if (!count_privates(root_, &p)) return std::nullopt;
    const uint64_t scale = period_ / period_of(root_);
    std::vector<uint64_t> counts(root_.size(), 0);
    for (const auto& [index, count] : p) counts[index] = count * scale;
    return counts;
  }

  std::optional<std::vector<uint64_t>> smallest_holes(size_t count, uint64_t below) {
    want_ = count;
    below_ = std::min(below, period_);
    found_ = {};
    if (count > 0 && !holes_in(root_, 0, 1)) return std::nullopt;
    std::vector<uint64_t> holes;
    holes.reserve(found_.size());
    for (; !found_.empty(); found_.pop()) holes.push_back(found_.top());
    std::reverse(holes.begin(), holes.end());
    return holes;
  }

  std::optional<std::vector<uint64_t>> uncovered_by_residue(uint64_t n) {
    ByResidue by{std::vector<uint64_t>(n, 0), period_, {}};
    // The primes of n, smallest first, each with its power in n and cq^-1 mod that power,
    // cq the product of the powers before it.
    uint64_t cq = 1;
    for (size_t i = 0; i < primes_.size(); ++i) {
      const PrimePower& pp = primes_[i];
      if (n % pp.prime != 0) continue;
      uint64_t pf = 1;
      while (n % (pf * pp.prime) == 0) pf *= pp.prime;
      by.levels.push_back({i, pf, inverse_mod(cq % pf, pf)});
      by.rest /= pp.power;
      cq *= pf;
    }
    if (!by_residue(root_, 0, 0, 1, 1, &by)) return std::nullopt;
    return std::move(by.counts);
  }

  std::optional<uint64_t> uncovered_in_class(uint64_t n, uint64_t a) {
    // The powers of the period of the restricted family, L / n.
    std::vector<PrimePower> powers;
    for (const PrimePower& pp : primes_.powers()) {
      PrimePower left = pp;
      for (uint64_t m = n; m % pp.prime == 0; m /= pp.prime) {
        --left.exponent;
        left.power /= pp.prime;
      }
      if (left.exponent > 0) powers.push_back(left);
    }
    const std::vector<WeightedClass> within = restrict_to_class(family_, n, a);
    Impl restricted(within, period_ / n, budget_, SplitPrimes(std::move(powers)));
    return restricted.uncovered();
  }

 private:
  uint16_t mask_of(std::span<const SplitClass> node) const {
    uint16_t mask = 0;
    for (const SplitClass& c : node) mask |= c.primes;
    return mask;
  }
  uint64_t period_of(std::span<const SplitClass> node) const {
    return primes_.period_of(mask_of(node));
  }
  uint64_t weight(const SplitClass& c) const { return family_[c.index].weight; }

  // The uncovered counts by residue mod n: the split runs along the prime powers of n
  // first (levels), each value t of a group giving its residue mod the power of p in n.
  struct Level {
    size_t prime;      // its place among the period's primes
    uint64_t pf;       // its power in n
    uint64_t inverse;  // cq^-1 mod pf, cq the product of the levels' powers before it
  };
  struct ByResidue {
    std::vector<uint64_t> counts;
    uint64_t rest;  // the period less the full powers of n's primes
    std::vector<Level> levels;
  };

  // Adds to the counts of `node`, reached by w values of the powers split off so far, all
  // with residue c mod cq (the product of the levels' powers before `level`).
  bool by_residue(std::span<const SplitClass> node, size_t level, uint64_t c, uint64_t cq,
                  uint64_t w, ByResidue* by) {
    if (level == by->levels.size()) {
      uint64_t u = 0;
      if (!count_uncovered(node, &u)) return false;
      // Exact: w values of Q (the split-off powers) times the residues of the rest each
      // stands for is at most the period.
      if (u != 0) by->counts[c] += w * (by->rest / period_of(node)) * u;
      return true;
    }
    const Level& l = by->levels[level];
    const PrimePower& pp = primes_[l.prime];
    const uint64_t next_cq = cq * l.pf;
    // The residue mod cq * pf that is c mod cq and r mod pf.
    const auto lift = [&](uint64_t r) {
      return c + cq * mul_mod((r + l.pf - c % l.pf) % l.pf, l.inverse, l.pf);
    };
    if ((mask_of(node) & (1u << l.prime)) == 0) {
      // No class tells the values of q apart: each residue mod pf has q / pf of them.
      for (uint64_t r = 0; r < l.pf; ++r) {
        if (!budget_->spend(1) ||
            !by_residue(node, level + 1, lift(r), next_cq, w * (pp.power / l.pf), by)) {
          return false;
        }
      }
      return true;
    }
    return for_each_group(node, l.prime, [&](const Group& g, std::span<const SplitClass> child) {
      uint64_t pd = 1;  // p^depth, at most pf while depth < f
      for (unsigned d = 0; d < g.depth && pd < l.pf; ++d) pd *= pp.prime;
      if (pd == l.pf) {  // the group's values share their residue mod pf
        return budget_->spend(1) &&
               by_residue(child, level + 1, lift(g.prefix % l.pf), next_cq, w * g.values, by);
      }
      // t = prefix mod p^depth with digit `depth` not excluded: every residue mod pf of that
      // form holds q / pf values of the group.
      for (uint64_t digit = 0; digit < pp.prime; ++digit) {
        if (std::find(g.excluded.begin(), g.excluded.end(), digit) != g.excluded.end()) continue;
        for (uint64_t high = 0; high < l.pf / (pd * pp.prime); ++high) {
          const uint64_t r = g.prefix + digit * pd + high * pd * pp.prime;
          if (!budget_->spend(1) ||
              !by_residue(child, level + 1, lift(r), next_cq, w * (pp.power / l.pf), by)) {
            return false;
          }
        }
      }
      return true;
    });
  }

  // Calls each(group, child) for every group of values t of the split of `node` at prime
  // `i`, with the projected family its values share, while each returns true.
  template <class Each>
  bool for_each_group(std::span<const SplitClass> node, size_t i, Each each) {
    if (!budget_->spend(2 * node.size())) return false;
    const ScratchPool::Lease lease(&scratch_);
    GroupWalk walk((*lease).walk, node, primes_[i], uint16_t(1u << i));
    return walk.for_each(each, true, false, budget_);
  }

  // The residues of the node's own period that no class holds, into *out.
  bool count_uncovered(std::span<const SplitClass> node, uint64_t* out) {
    if (!budget_->spend(node.size() + 1)) return false;
    for (const SplitClass& c : node) {
      if (c.modulus == 1) {
        *out = 0;
        return true;
      }
    }
    const uint16_t mask = mask_of(node);
    const uint64_t period = primes_.period_of(mask);
    if (period <= COVERAGE_LEAF_PERIOD) {
      if (!budget_->spend(marks_.mark_coverage(node, period))) return false;
      uint64_t holes = 0;
      marks_.for_each_hole([&](uint64_t) { ++holes; });
      *out = holes;
      return true;
    }
    if (const uint64_t* known = uncovered_memo_.find(keys_.key_of(node, mask), node)) {
      *out = *known;
      return true;
    }
    const size_t i = primes_.next(mask);
    const uint64_t rest = period / primes_[i].power;
    uint64_t total = 0;
    const bool done =
        for_each_group(node, i, [&](const Group& g, std::span<const SplitClass> child) {
          uint64_t u = 0;
          if (!count_uncovered(child, &u)) return false;
          if (u != 0) total += g.values * (rest / period_of(child)) * u;
          return true;
        });
    if (!done) return false;
    uncovered_memo_.store(keys_.key_of(node, mask), node, total);
    *out = total;
    return true;
  }

  // The multiplicity histogram over the node's own period, into *out. Classes of modulus
  // 1 add their weight to every residue.
  bool count_histogram(std::span<const SplitClass> node, Histogram* out) {
    if (!budget_->spend(node.size() + 1)) return false;
    uint64_t whole = 0;
    std::vector<SplitClass> rest;
    for (const SplitClass& c : node) {
      if (c.modulus == 1) whole += weight(c);
    }
    if (whole != 0) {
      rest.reserve(node.size());
      for (const SplitClass& c : node) {
        if (c.modulus != 1) rest.push_back(c);
      }
      node = rest;
    }
    if (!count_histogram_of(node, out)) return false;
    for (auto& [m, count] : *out) m += whole;
    return true;
  }

  bool count_histogram_of(std::span<const SplitClass> node, Histogram* out) {
    const uint16_t mask = mask_of(node);
    const uint64_t period = primes_.period_of(mask);
    if (period <= COUNT_LEAF_PERIOD) return leaf_histogram(node, period, out);
    if (const Histogram* known = histogram_memo_.find(keys_.key_of(node, mask), node)) {
      *out = *known;
      return true;
    }
    const size_t i = primes_.next(mask);
    const uint64_t rest = period / primes_[i].power;
    // No residue is held more often than the weights of the node's classes add up to: while
    // that is small the children's counts are summed in place by multiplicity, otherwise
    // (many copies) as pairs sorted at the end.
    uint64_t total = 0;
    for (const SplitClass& c : node) total += weight(c);
    const bool small = total < 2 * node.size() + DENSE_MULTIPLICITY;
    std::vector<uint64_t> dense(small ? total + 1 : 0, 0);
    Histogram sum;
    Histogram child_histogram;
    const bool done =
        for_each_group(node, i, [&](const Group& g, std::span<const SplitClass> child) {
          if (!count_histogram(child, &child_histogram)) return false;
          const uint64_t factor = g.values * (rest / period_of(child));
          if (!dense.empty()) {
            for (const auto& [m, count] : child_histogram) dense[m] += count * factor;
            return budget_->spend(child_histogram.size());
          }
          for (const auto& [m, count] : child_histogram) sum.emplace_back(m, count * factor);
          if (sum.size() > 4 * (child_histogram.size() + 64)) merge_sorted(&sum);
          return budget_->spend(child_histogram.size());
        });
    if (!done) return false;
    if (dense.empty()) {
      merge_sorted(&sum);
    } else {
      for (uint64_t m = 0; m < dense.size(); ++m) {
        if (dense[m] != 0) sum.emplace_back(m, dense[m]);
      }
    }
    histogram_memo_.store(keys_.key_of(node, mask), node, sum);
    *out = std::move(sum);
    return true;
  }

  bool leaf_histogram(std::span<const SplitClass> node, uint64_t period, Histogram* out) {
    uint64_t total = 0;
    for (const SplitClass& c : node) total += weight(c);
    if (total < 65536) return leaf_histogram_narrow(node, period, total, out);
    uint64_t work = period;
    multiplicity_.assign(period, 0);
    tally_.assign(period + 1, 0);
    // Through plain pointers: stores into one vector's elements would otherwise make the
    // compiler reload the other's bounds at every residue.
    uint64_t* const mult = multiplicity_.data();
    uint64_t* const tally = tally_.data();
    for (const SplitClass& c : node) {
      const uint64_t w = weight(c);
      for (uint64_t r = c.residue; r < period; r += c.modulus) mult[r] += w;
      work += period / c.modulus;
    }
    if (!budget_->spend(work)) return false;
    out->clear();
    // Multiplicities up to the period are tallied in place, larger ones (copies) sorted.
    for (uint64_t r = 0; r < period; ++r) {
      const uint64_t m = mult[r];
      if (m <= period) {
        ++tally[m];
      } else {
        out->emplace_back(m, 1);
      }
    }
    merge_sorted(out);
    Histogram small;
    for (uint64_t m = 0; m <= period; ++m) {
      if (tally[m] != 0) small.emplace_back(m, tally[m]);
    }
    out->insert(out->begin(), small.begin(), small.end());
    return true;
  }

  // The same where no residue can be held 65536 times: marks of 16 bits, a quarter of the
  // memory traffic, and every multiplicity tallied in place.
  bool leaf_histogram_narrow(std::span<const SplitClass> node, uint64_t period, uint64_t total,
                             Histogram* out) {
    uint64_t work = period + total;
    narrow_.assign(period, 0);
    uint16_t* const mult = narrow_.data();
    for (const SplitClass& c : node) {
      const auto w = static_cast<uint16_t>(weight(c));  // exact: the weights sum below 2^16
      for (uint64_t r = c.residue; r < period; r += c.modulus) mult[r] = uint16_t(mult[r] + w);
      work += period / c.modulus;
    }
    if (!budget_->spend(work)) return false;
    tally_.assign(total + 1, 0);
    uint64_t* const tally = tally_.data();
    for (uint64_t r = 0; r < period; ++r) ++tally[mult[r]];
    out->clear();
    for (uint64_t m = 0; m <= total; ++m) {
      if (tally[m] != 0) out->emplace_back(m, tally[m]);
    }
    return true;
  }

  // What each class alone covers over the node's own period, into *out.
  bool count_privates(std::span<const SplitClass> node, Privates* out) {
    if (!budget_->spend(node.size() + 1)) return false;
    out->clear();
    uint64_t whole = 0;
    const SplitClass* sole = nullptr;
    bool single = false;  // some class without copies
    for (const SplitClass& c : node) {
      if (c.modulus == 1) {
        whole += weight(c);
        sole = &c;
      }
      single = single || weight(c) == 1;
    }
    if (whole >= 2 || !single) return true;
    if (whole == 1) {
      // The class of modulus 1 alone covers what the others leave uncovered.
      std::vector<SplitClass> rest;
      rest.reserve(node.size());
      for (const SplitClass& c : node) {
        if (&c != sole) rest.push_back(c);
      }
      uint64_t u = 0;
      if (!count_uncovered(rest, &u)) return false;
      if (u != 0) out->emplace_back(sole->index, u);
      return true;
    }
    const uint16_t mask = mask_of(node);
    const uint64_t period = primes_.period_of(mask);
    if (period <= COUNT_LEAF_PERIOD) return leaf_privates(node, period, out);
    if (const Privates* known = private_memo_.find(keys_.key_of(node, mask), node)) {
      *out = *known;
      return true;
    }
    const size_t i = primes_.next(mask);
    const uint64_t rest = period / primes_[i].power;
    Privates sum;
    Privates child_privates;
    const bool done =
        for_each_group(node, i, [&](const Group& g, std::span<const SplitClass> child) {
          if (!count_privates(child, &child_privates)) return false;
          const uint64_t factor = g.values * (rest / period_of(child));
          for (const auto& [index, count] : child_privates) sum.emplace_back(index, count * factor);
          return budget_->spend(child_privates.size());
        });
    if (!done) return false;
    merge_sorted(&sum);
    private_memo_.store(keys_.key_of(node, mask), node, sum);
    *out = std::move(sum);
    return true;
  }

  bool leaf_privates(std::span<const SplitClass> node, uint64_t period, Privates* out) {
    uint64_t work = period;
    multiplicity_.assign(period, 0);
    owner_.resize(period);
    for (size_t j = 0; j < node.size(); ++j) {
      const SplitClass& c = node[j];
      const uint64_t w = weight(c);
      for (uint64_t r = c.residue; r < period; r += c.modulus) {
        multiplicity_[r] += w;
        owner_[r] = static_cast<uint32_t>(j);  // exact: fewer than 2^32 classes
      }
      work += period / c.modulus;
    }
    if (!budget_->spend(work)) return false;
    std::vector<uint64_t> alone(node.size(), 0);
    for (uint64_t r = 0; r < period; ++r) {
      if (multiplicity_[r] == 1) ++alone[owner_[r]];
    }
    for (size_t j = 0; j < node.size(); ++j) {
      if (alone[j] != 0) out->emplace_back(node[j].index, alone[j]);
    }
    std::sort(out->begin(), out->end());
    return true;
  }

  // The hole search: the residues r = c + cq * x (0 <= x < period / cq) whose residue
  // modulo the node's period is a hole of the node, the smallest `want_` of them below
  // `below_` into found_. `cq` is the product of the prime powers split off above.
  uint64_t bound() const { return found_.size() == want_ ? found_.top() : below_; }

  void offer(uint64_t r) {
    if (found_.size() == want_) found_.pop();
    found_.push(r);
  }

  bool holes_in(std::span<const SplitClass> node, uint64_t c, uint64_t cq) {
    if (c >= bound()) return true;
    uint64_t u = 0;
    if (!count_uncovered(node, &u)) return false;
    return u == 0 || holes_of_holed(node, c, cq);
  }

  bool holes_of_holed(std::span<const SplitClass> node, uint64_t c, uint64_t cq) {
    if (c >= bound()) return true;
    const uint16_t mask = mask_of(node);
    const uint64_t period = primes_.period_of(mask);
    const uint64_t span = period_ / cq;  // values of x
    if (period <= COUNT_LEAF_PERIOD) {
      if (!budget_->spend(marks_.mark_coverage(node, period))) return false;
      // Every hole s of the node gives x = (s - c) / cq (mod period), and every x above it
      // by a multiple of the period (the primes that no class of the node holds).
      const CrtLift lift(c, cq, period);
      uint64_t tried = 0;
      marks_.for_each_hole([&](uint64_t s) {
        for (uint64_t x = lift.offset(s); x < span; x += period) {
          ++tried;
          const u128 r = u128{c} + u128{cq} * x;
          if (r >= bound()) break;
          offer(static_cast<uint64_t>(r));
        }
      });
      return budget_->spend(tried);
    }
    const size_t i = primes_.next(mask);
    const PrimePower& pp = primes_[i];
    const uint64_t inverse = inverse_mod(cq % pp.power, pp.power);  // cq^-1 mod q
    return for_each_group(node, i, [&](const Group& g, std::span<const SplitClass> child) {
      uint64_t holes = 0;
      if (!count_uncovered(child, &holes)) return false;
      if (holes == 0) return true;
      // The values of the group in increasing order of their residues (crt_order.h).
      for (CrtOrder o(g, pp, inverse, c, cq); !o.done(); o.advance()) {
        const u128 next = o.residue();
        if (next >= bound()) break;
        if (!budget_->spend(1)) return false;
        if (o.excluded()) continue;
        if (!holes_of_holed(child, static_cast<uint64_t>(next), cq * pp.power)) return false;
      }
      return true;
    });
  }

  std::vector<WeightedClass> family_;  // the counter's own copy
  uint64_t period_;
  SplitPrimes primes_;
  WorkBudget* budget_;
  std::vector<SplitClass> root_;
  NodeKeys keys_;
  SplitMemo<uint64_t> uncovered_memo_;
  SplitMemo<Histogram> histogram_memo_;
  SplitMemo<Privates> private_memo_;
  ScratchPool scratch_;
  StretchMarks marks_;
  std::vector<uint64_t> multiplicity_;  // a leaf's, reused
  std::vector<uint32_t> owner_;
  std::vector<uint64_t> tally_;
  std::vector<uint16_t> narrow_;
  size_t want_ = 0;
  uint64_t below_ = 0;
  std::priority_queue<uint64_t> found_;  // the smallest holes so far, the largest on top
};

Counter::Counter(std::span<const WeightedClass> classes, uint64_t period, WorkBudget* budget,
                 uint64_t first)
    : impl_(std::make_unique<Impl>(classes, period, budget, SplitPrimes(period, first))) {}
Counter::~Counter() = default;

std::optional<uint64_t> Counter::uncovered() { return impl_->uncovered(); }
std::optional<Histogram> Counter::histogram() { return impl_->histogram(); }
std::optional<std::vector<uint64_t>> Counter::private_counts() { return impl_->private_counts(); }
std::optional<std::vector<uint64_t>> Counter::smallest_holes(size_t count, uint64_t below) {
  return impl_->smallest_holes(count, below);
}
std::optional<std::vector<uint64_t>> Counter::uncovered_by_residue(uint64_t n) {
  return impl_->uncovered_by_residue(n);
}
std::optional<uint64_t> Counter::uncovered_in_class(uint64_t n, uint64_t a) {
  return impl_->uncovered_in_class(n, a);
}

}  // namespace amberlode

// The witness search; see witness.h.
#include "verify/certificate/witness.h"

#include <algorithm>
#include <numeric>

#include "base/arith.h"
#include "base/cancel.h"
#include "verify/certificate/split_plan.h"
#include "verify/marking.h"
#include "verify/split/primes.h"

namespace amberlode {

namespace {

// A subproblem of period up to this is marked (two bitsets, in the first-level cache)
// rather than split further; bench/README.md has the figures that chose
// it.
constexpr uint64_t WITNESS_LEAF = uint64_t{1} << 12;

// Up to this period the witnesses are tested by one marking of the period (two bitsets of
// 8 KiB) rather than class by class.
constexpr uint64_t VERIFY_MARKING_PERIOD = uint64_t{1} << 16;

struct Tracked {
  NodeClass c;
  uint32_t index;  // the class's place in the family
};

class Searcher {
 public:
  Searcher(std::span<const PrimePower> primes, size_t count, uint64_t budget)
      : primes_(std::vector<PrimePower>(primes.begin(), primes.end())),
        budget_(budget),
        needed_(count, 1),
        left_(count) {
    out_.witnesses.assign(count, 0);
  }

  WitnessSearch run(std::span<const NodeClass> family) {
    std::vector<Tracked> root;
    root.reserve(family.size());
    for (size_t j = 0; j < family.size(); ++j) {
      // Exact: a family within the period limit has fewer than 2^32 classes (every
      // modulus is a distinct divisor of a period below 2^64, which has fewer divisors).
      root.push_back({family[j], static_cast<uint32_t>(j)});
    }
    if (left_ > 0) visit(root, 0, 1);
    if (out_.status == WitnessSearch::Status::found && left_ > 0) {
      out_.status = WitnessSearch::Status::missing;
    }
    return out_;
  }

 private:
  bool needed(const Tracked& t) const { return t.index < needed_.size() && needed_[t.index] != 0; }

  // The residues x below c_q * M with x = c (mod cq) and x mod M a residue of `node`,
  // whose period M is coprime to cq: the classes of `node` at x are those of the family.
  void visit(const std::vector<Tracked>& node, uint64_t c, uint64_t cq) {
    if (left_ == 0 || out_.status != WitnessSearch::Status::found) return;
    out_.work += node.size();
    // A search stopped at the caller's request is never read: the call answers for it.
    if (out_.work > budget_ || poll_.at(out_.work)) {
      out_.status = WitnessSearch::Status::too_costly;
      return;
    }
    // A class of modulus 1 holds every residue here: two leave nobody a residue of their
    // own, one leaves none to the others.
    const Tracked* whole = nullptr;
    size_t wholes = 0;
    bool any_needed = false;
    for (const Tracked& t : node) {
      if (t.c.modulus == 1) {
        whole = &t;
        ++wholes;
      }
      any_needed = any_needed || needed(t);
    }
    if (!any_needed || wholes >= 2 || (wholes == 1 && !needed(*whole))) return;
    uint64_t period = 1;
    for (const Tracked& t : node) {
      // Exact: every modulus divides a period below 2^64, and so does their lcm.
      if (period % t.c.modulus != 0) {
        period = period / std::gcd(period, t.c.modulus) * t.c.modulus;
      }
    }
    if (period <= WITNESS_LEAF) {
      leaf(node, c, cq, period);
      return;
    }
    // The split's next prime of the node's period, as the proof takes it.
    const uint64_t prime = primes_[primes_.next(primes_.primes_of(period))].prime;
    std::vector<NodeClass> plain;
    plain.reserve(node.size());
    for (const Tracked& t : node) plain.push_back(t.c);
    const SplitPlan plan(plain, prime);
    out_.work += plan.work();
    uint64_t q = 1;  // p^e, coprime to cq; cq * q divides the period of the family
    for (unsigned i = 0; i < plan.exponent(); ++i) q *= prime;
    std::vector<uint32_t> positions;
    std::vector<Tracked> child;
    for (const SplitPlan::Group& g : plan.groups()) {
      if (left_ == 0) return;
      plan.active_positions(g, &positions);
      if (std::none_of(positions.begin(), positions.end(),
                       [&](uint32_t j) { return needed(node[j]); })) {
        continue;
      }
      child.clear();
      for (const uint32_t j : positions) child.push_back({plan.projected(j), node[j].index});
      out_.work += child.size();
      visit(child, crt(c, cq, plan.member(g), q), cq * q);
    }
  }

  void leaf(const std::vector<Tracked>& node, uint64_t c, uint64_t cq, uint64_t period) {
    // Two bitsets (covered once, covered twice), laid a word at a time for the small
    // moduli: a residue covered once is one that its class alone covers here. The work
    // is still charged as one unit per residue of each class.
    plain_.clear();
    for (const Tracked& t : node) {
      plain_.push_back(t.c);
      out_.work += period / t.c.modulus;
    }
    marks_.mark(std::span<const NodeClass>(plain_), period);
    for (const Tracked& t : node) {
      if (!needed(t)) continue;
      const uint64_t s = marks_.first_own_residue(t.c);
      if (s < period) {
        out_.witnesses[t.index] = crt(c, cq, s, period);
        needed_[t.index] = 0;
        --left_;
      }
    }
  }

  // The x below cq * m with x = c (mod cq) and x = s (mod m), for cq and m coprime;
  // exact, for cq * m divides the family's period, below 2^64.
  static uint64_t crt(uint64_t c, uint64_t cq, uint64_t s, uint64_t m) {
    if (m == 1) return c;
    const uint64_t u = mul_mod((s % m + m - c % m) % m, inverse_mod(cq % m, m), m);
    return c + cq * u;
  }

  SplitPrimes primes_;
  uint64_t budget_;
  CancelPoll poll_;
  std::vector<uint8_t> needed_;
  size_t left_;
  std::vector<NodeClass> plain_;
  StretchMarks marks_;
  WitnessSearch out_;
};

}  // namespace

WitnessSearch find_witnesses(std::span<const NodeClass> family, std::span<const PrimePower> primes,
                             size_t count, uint64_t work_budget) {
  return Searcher(primes, count, work_budget).run(family);
}

bool is_witness(std::span<const NodeClass> family, size_t j, uint64_t w) {
  if (w > UINT32_MAX) {
    for (size_t i = 0; i < family.size(); ++i) {
      if ((w % family[i].modulus == family[i].residue) != (i == j)) return false;
    }
    return true;
  }
  // A witness below 2^32 (every one, when the period is) is tested with 32-bit division,
  // exact since w mod m is w itself for a modulus m at or above 2^32.
  const auto w32 = static_cast<uint32_t>(w);
  for (size_t i = 0; i < family.size(); ++i) {
    const uint64_t m = family[i].modulus;
    const uint64_t rest = m <= UINT32_MAX ? w32 % static_cast<uint32_t>(m) : w;
    if ((rest == family[i].residue) != (i == j)) return false;
  }
  return true;
}

bool all_witnesses(std::span<const NodeClass> family, std::span<const uint64_t> witnesses,
                   uint64_t period) {
  if (period > VERIFY_MARKING_PERIOD) {
    for (size_t j = 0; j < witnesses.size(); ++j) {
      if (witnesses[j] >= period || !is_witness(family, j, witnesses[j])) return false;
    }
    return true;
  }
  // One marking of Z/L tells every residue covered exactly once, in place of a division
  // by every modulus for every witness.
  StretchMarks marks;
  marks.mark(family, period);
  for (size_t j = 0; j < witnesses.size(); ++j) {
    const uint64_t w = witnesses[j];
    if (w >= period || w % family[j].modulus != family[j].residue || !marks.covered_once(w)) {
      return false;
    }
  }
  return true;
}

}  // namespace amberlode

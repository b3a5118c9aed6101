// The witness search; see witness.h.
#include "verify/certificate/witness.h"

#include <algorithm>

#include "base/arith.h"
#include "verify/certificate/split_plan.h"
#include "verify/split/primes.h"

namespace amberlode {

namespace {

// A subproblem of period up to this is marked with counts (a byte per residue, in the
// first-level cache) rather than split further; bench/README.md has the figures that chose
// it.
constexpr uint64_t WITNESS_LEAF = uint64_t{1} << 12;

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
    if (out_.work > budget_) {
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
        period = static_cast<uint64_t>(period / gcd_u128(period, t.c.modulus) * t.c.modulus);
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
    count_.assign(period, 0);
    for (const Tracked& t : node) {
      for (uint64_t s = t.c.residue; s < period; s += t.c.modulus) {
        count_[s] = static_cast<uint8_t>(std::min(count_[s] + 1, 2));
      }
      out_.work += period / t.c.modulus;
    }
    for (const Tracked& t : node) {
      if (!needed(t)) continue;
      for (uint64_t s = t.c.residue; s < period; s += t.c.modulus) {
        if (count_[s] == 1) {
          out_.witnesses[t.index] = crt(c, cq, s, period);
          needed_[t.index] = 0;
          --left_;
          break;
        }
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
  std::vector<uint8_t> needed_;
  size_t left_;
  std::vector<uint8_t> count_;
  WitnessSearch out_;
};

}  // namespace

WitnessSearch find_witnesses(std::span<const NodeClass> family, std::span<const PrimePower> primes,
                             size_t count, uint64_t work_budget) {
  return Searcher(primes, count, work_budget).run(family);
}

bool is_witness(std::span<const NodeClass> family, size_t j, uint64_t w) {
  for (size_t i = 0; i < family.size(); ++i) {
    if ((w % family[i].modulus == family[i].residue) != (i == j)) return false;
  }
  return true;
}

}  // namespace amberlode

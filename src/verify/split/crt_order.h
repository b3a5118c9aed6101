// The residues of a split's groups in increasing order, for the searches of the smallest
// holes. A residue r of the period is the pair of its residues modulo the prime powers
// split off so far (their product cq, r = c mod cq) and modulo the node's period, rebuilt
// by the Chinese remainder theorem: the values t of a group of the split at q = p^e give
// r = c + cq * u with u = (t - c) / cq mod q, and as t runs through the group
// (t = prefix mod p^depth), u runs through u0 + p^depth * x, in increasing order of r.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/arith.h"
#include "base/factor.h"
#include "base/u128.h"
#include "verify/split/group_walk.h"

namespace amberlode {

// One group's residues: for (CrtOrder o(...); !o.done(); o.advance()), skipping those
// that are excluded().
class CrtOrder {
 public:
  // `inverse` is cq^-1 mod q; cq * q divides the period, below 2^64.
  CrtOrder(const Group& g, const PrimePower& pp, uint64_t inverse, uint64_t c, uint64_t cq)
      : excluded_(g.excluded), p_(pp.prime), c_(c), cq_(cq), cq_p_(cq % pp.prime) {
    for (unsigned d = 0; d < g.depth; ++d) pd_ *= p_;
    u0_ = mul_mod((g.prefix + pd_ - c % pd_) % pd_, inverse % pd_, pd_);
    count_ = pp.power / pd_;
    // Digit `depth` of t for x = 0; it moves by cq mod p with each step of x.
    if (!excluded_.empty()) {
      const uint64_t pd1 = pd_ * p_;
      digit_ = static_cast<uint64_t>((u128{c} + u128{cq} * u0_) % pd1) / pd_;
    }
  }

  bool done() const { return x_ == count_; }
  // The current residue, below the period.
  u128 residue() const { return u128{c_} + u128{cq_} * (u0_ + pd_ * x_); }
  // Whether the current value t lies outside the group (its digit is one of the excluded).
  bool excluded() const {
    return !excluded_.empty() &&
           std::find(excluded_.begin(), excluded_.end(), digit_) != excluded_.end();
  }
  void advance() {
    ++x_;
    if (!excluded_.empty()) digit_ = (digit_ + cq_p_) % p_;
  }

 private:
  std::span<const uint64_t> excluded_;
  uint64_t p_;
  uint64_t c_;
  uint64_t cq_;
  uint64_t cq_p_;
  uint64_t pd_ = 1;  // p^depth
  uint64_t u0_ = 0;
  uint64_t count_ = 0;
  uint64_t digit_ = 0;
  uint64_t x_ = 0;
};

// The smallest x with c + cq * x = s (mod m), for a hole s of a leaf of period m, coprime
// to cq: every hole of the leaf lifts to the residues c + cq * (x + m * k).
class CrtLift {
 public:
  CrtLift(uint64_t c, uint64_t cq, uint64_t m)
      : m_(m), cm_(c % m), inverse_(m == 1 ? 0 : inverse_mod(cq % m, m)) {}
  uint64_t offset(uint64_t s) const {
    return m_ == 1 ? 0 : mul_mod((s + m_ - cm_) % m_, inverse_, m_);
  }

 private:
  uint64_t m_;
  uint64_t cm_;
  uint64_t inverse_;
};

}  // namespace amberlode

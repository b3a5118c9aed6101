// The primes of a split's period and the order they are split in. A class's mask names
// its primes by their place among the period's primes, smallest first, in every order, so
// that a node's mask (and with it a memo key, memo.h) means the same whatever order
// brought the split there. The order is the smallest prime first unless the caller puts
// the primes of one divisor of the period first (to count by residues of that divisor).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/factor.h"
#include "verify/split/node.h"

namespace amberlode {

class SplitPrimes {
 public:
  // The primes of `period` (at least 1, below 2^64), split smallest first.
  explicit SplitPrimes(uint64_t period) : SplitPrimes(factor_u64(period)) {}
  // The same from its factorisation (factor.h).
  explicit SplitPrimes(std::vector<PrimePower> powers);
  // The primes of `first` (a divisor of `period`) split before the others, each group
  // smallest first.
  SplitPrimes(uint64_t period, uint64_t first);

  size_t size() const { return powers_.size(); }
  const PrimePower& operator[](size_t i) const { return powers_[i]; }
  const std::vector<PrimePower>& powers() const { return powers_; }

  // The mask of the primes dividing `m`.
  uint16_t primes_of(uint64_t m) const {
    uint16_t mask = 0;
    for (size_t i = 0; i < powers_.size(); ++i) {
      if (m % powers_[i].prime == 0) mask |= uint16_t(1u << i);
    }
    return mask;
  }
  // The product of the prime powers of `mask`: the period of a node with that mask.
  uint64_t period_of(uint16_t mask) const {
    uint64_t m = 1;
    for (; mask != 0; mask &= uint16_t(mask - 1)) m *= powers_[std::countr_zero(mask)].power;
    return m;
  }
  // The place of the prime of `mask` (not 0) to split on next.
  size_t next(uint16_t mask) const {
    if (ascending_) return static_cast<size_t>(std::countr_zero(mask));
    for (size_t k = 0;; ++k) {
      if ((mask >> order_[k] & 1u) != 0) return order_[k];
    }
  }
  // Whether the primes are split smallest first.
  bool ascending() const { return ascending_; }

 private:
  std::vector<PrimePower> powers_;
  std::array<uint8_t, MAX_PRIMES_U64> order_{};
  bool ascending_ = true;
};

}  // namespace amberlode

namespace amberlode {

// The split's own copy of a family (each class with `modulus` and `residue`, both below
// 2^64, the modulus dividing the period of `primes`): the root node, class j at position j.
template <class Class>
std::vector<SplitClass> split_root(std::span<const Class> classes, const SplitPrimes& primes) {
  std::vector<SplitClass> root;
  root.reserve(classes.size());
  for (size_t j = 0; j < classes.size(); ++j) {
    // Exact: moduli and residues are below the period, under 2^64, and a family that is
    // split has fewer than 2^32 classes.
    const auto n = static_cast<uint64_t>(classes[j].modulus);
    root.push_back({n, static_cast<uint64_t>(classes[j].residue), static_cast<uint32_t>(j),
                    primes.primes_of(n)});
  }
  return root;
}

}  // namespace amberlode

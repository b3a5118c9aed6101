// The lattice of divisors and its sums; see lattice.h.
#include "verify/sweep/block/lattice.h"

#include "base/factor.h"

namespace amberlode {

DivisorLattice::DivisorLattice(uint32_t period) {
  size_t stride = 1;
  for (const PrimePower& pp : factor_u64(period)) {
    // Exact: each prime divides the period, which is below 2^32.
    primes_.push_back({static_cast<uint32_t>(pp.prime), pp.exponent, stride});
    stride *= pp.exponent + 1;
  }

  values_.assign(stride, 1);
  for (const Prime& p : primes_) {
    for (size_t index = 0; index < stride; ++index) {
      if (index / p.stride % (p.exponent + 1) != 0)
        values_[index] = values_[index - p.stride] * p.prime;
    }
  }
}

size_t DivisorLattice::index_of(uint32_t divisor) const {
  size_t index = 0;
  for (const Prime& p : primes_) {
    for (uint32_t d = divisor; d % p.prime == 0; d /= p.prime) index += p.stride;
  }
  return index;
}

void DivisorLattice::sum_over_divisors(std::span<uint64_t> weights) const {
  // Along each prime's axis the indices come in runs of (exponent + 1) * stride, within
  // which every entry past the first stride adds the entry one exponent below it.
  for (const Prime& p : primes_) {
    const size_t run = (p.exponent + 1) * p.stride;
    for (size_t base = 0; base < weights.size(); base += run) {
      for (size_t i = base + p.stride; i < base + run; ++i) weights[i] += weights[i - p.stride];
    }
  }
}

}  // namespace amberlode

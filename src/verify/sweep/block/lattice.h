// The divisors of the sweep period as a lattice of prime exponents: divisor
// p_1^f_1 ... p_m^f_m of L = p_1^e_1 ... p_m^e_m sits at index sum f_i * stride_i, so
// "d divides D" is "every exponent of d is at most D's", and sums over all divisors of
// every divisor at once cost one pass per prime. The sweep planner uses it to choose
// periodic patterns and to find classes contained in earlier ones without a search over
// pairs. A period below 2^32 has at most 9 distinct primes and at most 1536 divisors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace amberlode {

class DivisorLattice {
 public:
  static constexpr size_t MAX_PRIMES = 9;  // 2*3*5*...*23 < 2^32 < 2*3*5*...*29

  // The divisors of `period` (at least 1), from its factorisation (base/factor.h).
  explicit DivisorLattice(uint32_t period);

  size_t size() const { return values_.size(); }
  uint32_t value(size_t index) const { return values_[index]; }
  size_t prime_count() const { return primes_.size(); }
  uint32_t prime(size_t i) const { return primes_[i].prime; }
  // The exponent of prime(i) in value(index).
  unsigned exponent(size_t index, size_t i) const {
    return static_cast<unsigned>(index / primes_[i].stride % (primes_[i].exponent + 1));
  }

  // The index of `divisor`, which must divide the period.
  size_t index_of(uint32_t divisor) const;

  // Replaces every entry with the sum of the entries at all divisors of its own divisor
  // (itself included): a prefix sum along each prime's axis in turn.
  void sum_over_divisors(std::span<uint64_t> weights) const;

  // Calls visit(j) for the index j of every divisor of value(index), 1 and itself
  // included, counting the exponent vectors up like an odometer.
  template <class Visit>
  void for_each_divisor(size_t index, Visit visit) const {
    std::array<unsigned, MAX_PRIMES> top{};
    std::array<unsigned, MAX_PRIMES> digit{};
    for (size_t i = 0; i < primes_.size(); ++i) top[i] = exponent(index, i);
    size_t at = 0;
    for (;;) {
      visit(at);
      size_t i = 0;
      while (i < primes_.size() && digit[i] == top[i]) {
        at -= digit[i] * primes_[i].stride;
        digit[i] = 0;
        ++i;
      }
      if (i == primes_.size()) return;
      ++digit[i];
      at += primes_[i].stride;
    }
  }

 private:
  struct Prime {
    uint32_t prime;
    unsigned exponent;
    size_t stride;
  };
  std::vector<Prime> primes_;     // ascending
  std::vector<uint32_t> values_;  // values_[index], the divisor at each index
};

}  // namespace amberlode

// The prime factorisation of a period below 2^64: trial division by small primes, then
// a deterministic Miller-Rabin test and Pollard's rho (Brent's cycle search) for what is
// left. The split sweep recurses over the prime powers of the period, smallest first.
#pragma once

#include <cstdint>
#include <vector>

namespace amberlode {

struct PrimePower {
  uint64_t prime;
  unsigned exponent;
  uint64_t power;  // prime^exponent
};

// The prime powers exactly dividing `n` (at least 1), smallest prime first. A number
// below 2^64 has at most 15 distinct primes.
std::vector<PrimePower> factor_u64(uint64_t n);

// Whether `n` is prime; exact for every n below 2^64.
bool is_prime_u64(uint64_t n);

inline constexpr unsigned MAX_PRIMES_U64 = 15;  // 2*3*...*47 < 2^64 < 2*3*...*53

}  // namespace amberlode

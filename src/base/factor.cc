// Factorisation below 2^64; see factor.h. Products are taken in 128 bits, so every
// modular step is exact.
#include "base/factor.h"

#include <algorithm>
#include <numeric>

#include "base/arith.h"
#include "base/u128.h"

namespace amberlode {

namespace {

// A nontrivial factor of the odd composite n, by Pollard's rho with Brent's cycle search
// and the gcd taken over batches of 128 steps.
uint64_t rho_factor(uint64_t n) {
  for (uint64_t c = 1;; ++c) {
    const auto f = [&](uint64_t x) { return (mul_mod(x, x, n) + c) % n; };
    uint64_t y = 2;
    uint64_t x = 2;
    uint64_t ys = 2;
    uint64_t q = 1;
    uint64_t g = 1;
    for (uint64_t r = 1; g == 1; r <<= 1) {
      x = y;
      for (uint64_t i = 0; i < r; ++i) y = f(y);
      for (uint64_t k = 0; k < r && g == 1; k += 128) {
        ys = y;
        for (uint64_t i = 0; i < std::min<uint64_t>(128, r - k); ++i) {
          y = f(y);
          q = mul_mod(q, x > y ? x - y : y - x, n);
        }
        g = std::gcd(q, n);
      }
    }
    if (g == n) {  // the batch overshot: step one at a time from its start
      do {
        ys = f(ys);
        g = std::gcd(x > ys ? x - ys : ys - x, n);
      } while (g == 1);
    }
    if (g != n) return g;
  }
}

void collect_primes(uint64_t n, std::vector<uint64_t>* primes) {
  if (n == 1) return;
  if (is_prime_u64(n)) {
    primes->push_back(n);
    return;
  }
  const uint64_t d = rho_factor(n);
  collect_primes(d, primes);
  collect_primes(n / d, primes);
}

}  // namespace

bool is_prime_u64(uint64_t n) {
  if (n < 2) return false;
  for (const uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
    if (n % p == 0) return n == p;
  }
  uint64_t d = n - 1;
  unsigned s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++s;
  }
  // These twelve bases decide every n below 2^64 (3.3 * 10^24, in fact).
  for (const uint64_t a : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
    uint64_t x = pow_mod(a, d, n);
    if (x == 1 || x == n - 1) continue;
    bool composite = true;
    for (unsigned i = 1; i < s && composite; ++i) {
      x = mul_mod(x, x, n);
      composite = x != n - 1;
    }
    if (composite) return false;
  }
  return true;
}

std::vector<PrimePower> factor_u64(uint64_t n) {
  std::vector<uint64_t> primes;
  uint64_t rest = n;
  // Trial division first: periods of covering systems are smooth, and below 2^24 nothing
  // else is needed.
  constexpr uint64_t TRIAL_LIMIT = 1 << 12;
  bool rest_is_prime_or_one = false;
  for (uint64_t p = 2; p <= TRIAL_LIMIT; p += p == 2 ? 1 : 2) {
    if (p > rest / p) {
      rest_is_prime_or_one = true;
      break;
    }
    if (rest % p != 0) continue;
    primes.push_back(p);
    while (rest % p == 0) rest /= p;
  }
  if (rest_is_prime_or_one) {
    if (rest > 1) primes.push_back(rest);
  } else {
    collect_primes(rest, &primes);
  }
  std::sort(primes.begin(), primes.end());
  primes.erase(std::unique(primes.begin(), primes.end()), primes.end());
  std::vector<PrimePower> powers;
  for (const uint64_t p : primes) {
    PrimePower pp{p, 0, 1};
    for (uint64_t m = n; m % p == 0; m /= p) {
      ++pp.exponent;
      pp.power *= p;
    }
    powers.push_back(pp);
  }
  return powers;
}

}  // namespace amberlode

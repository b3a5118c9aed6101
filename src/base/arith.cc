// Exact integer arithmetic; see arith.h.
#include "base/arith.h"

namespace amberlode {

u128 gcd_u128(u128 u, u128 v) {
  if (u <= UINT64_MAX && v <= UINT64_MAX) {
    // Exact: both fit 64 bits, and so does every remainder of the loop.
    uint64_t x = static_cast<uint64_t>(u);
    uint64_t y = static_cast<uint64_t>(v);
    while (y != 0) {
      const uint64_t t = x % y;
      x = y;
      y = t;
    }
    return x;
  }
  while (v != 0) {
    const u128 t = u % v;
    u = v;
    v = t;
  }
  return u;
}

std::optional<u128> lcm_u128(u128 u, u128 v) {
  // lcm = (u / g) * v: the division is exact, and the product overflows exactly when the
  // true least common multiple is 2^128 or more. The quotient is taken in 64 bits when u
  // fits them (g divides u, so it fits too).
  const u128 g = gcd_u128(u, v);
  const u128 q =
      u <= UINT64_MAX ? u128{static_cast<uint64_t>(u) / static_cast<uint64_t>(g)} : u / g;
  u128 lcm;
  if (__builtin_mul_overflow(q, v, &lcm)) return std::nullopt;
  return lcm;
}

uint64_t pow_mod(uint64_t a, uint64_t e, uint64_t m) {
  uint64_t r = 1 % m;
  a %= m;
  for (; e != 0; e >>= 1) {
    if ((e & 1) != 0) r = mul_mod(r, a, m);
    a = mul_mod(a, a, m);
  }
  return r;
}

uint64_t inverse_mod(uint64_t a, uint64_t m) {
  // Extended Euclid on signed 128-bit values: every coefficient stays below m in size.
  __extension__ using i128 = __int128;
  i128 r0 = m;
  i128 r1 = a % m;
  i128 s0 = 0;
  i128 s1 = 1;
  while (r1 != 0) {
    const i128 q = r0 / r1;
    const i128 r2 = r0 - q * r1;
    r0 = r1;
    r1 = r2;
    const i128 s2 = s0 - q * s1;
    s0 = s1;
    s1 = s2;
  }
  const i128 im = m;
  return static_cast<uint64_t>(((s0 % im) + im) % im);
}

}  // namespace amberlode

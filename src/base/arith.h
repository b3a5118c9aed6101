// Exact integer arithmetic shared by every layer: gcd and an lcm that reports overflow in
// 128 bits, and products, inverses and powers modulo a number below 2^64 (each product
// is taken in 128 bits, so no step rounds or wraps).
#pragma once

#include <cstdint>
#include <optional>

#include "base/u128.h"

namespace amberlode {

// gcd by Euclid's remainder loop, in 64 bits while both values fit them.
u128 gcd_u128(u128 u, u128 v);

// lcm(u, v) for u, v >= 1, or nullopt when it is 2^128 or more.
std::optional<u128> lcm_u128(u128 u, u128 v);

inline uint64_t mul_mod(uint64_t a, uint64_t b, uint64_t m) {
  return static_cast<uint64_t>(u128{a} * b % m);
}

uint64_t pow_mod(uint64_t a, uint64_t e, uint64_t m);

// The inverse of a modulo m, for a coprime to m (m >= 1).
uint64_t inverse_mod(uint64_t a, uint64_t m);

}  // namespace amberlode

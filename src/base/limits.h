// The checker's limits, each written once: the largest common period the command decides,
// and the most divisors, and so the most classes, that a period within it has. Every
// narrowing that the sweeps and the coverage count take as exact (residues and moduli in
// 32 bits, counts of classes in 16) rests on these.
#pragma once

#include <cstdint>

#include "base/u128.h"

namespace amberlode {

// The largest common period the command admits, 10^8; a larger one is refused, never
// sampled. A library caller may admit more (up to 2^64 - 1), decided within a work budget.
inline constexpr u128 SAFETY_LIMIT = 100000000;

// No number up to SAFETY_LIMIT has more than 768 divisors (99459360 = 2^5 * 3^3 * 5 * 7 *
// 11 * 13 * 23 has that many).
inline constexpr uint64_t MOST_DIVISORS = 768;

// The most classes ever admitted within SAFETY_LIMIT: their moduli are distinct divisors
// above 1 of the period.
inline constexpr uint64_t MOST_CLASSES = MOST_DIVISORS - 1;

}  // namespace amberlode

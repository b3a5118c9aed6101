// Unsigned 128-bit integers: the width of every number in a candidate and of all
// arithmetic on moduli, residues and the period. The decimal form is plain: no sign,
// no leading zeros, no separators.
#pragma once

#include <amberlode/types.h>

namespace amberlode {

inline constexpr u128 U128_MAX = ~u128{0};

}  // namespace amberlode

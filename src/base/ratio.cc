// The correctly rounded share: the 53 leading bits of part / whole as an integer quotient,
// rounded by its remainder, then scaled by a power of two, which is exact.
#include "base/ratio.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace amberlode {

namespace {

int bit_length(u128 v) {
  const auto high = static_cast<uint64_t>(v >> 64);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<uint64_t>(v));
}

}  // namespace

double share_of(u128 part, u128 whole) {
  if (part == 0) return 0;
  if (part == whole) return 1;
  // The shift s that puts the quotient q = floor(part * 2^s / whole) in [2^52, 2^53): the
  // first guess leaves it in [2^51, 2^53). part * 2^s < 2^53 * whole < 2^117 fits 128 bits.
  int s = 52 + bit_length(whole) - bit_length(part);
  u128 q = (part << s) / whole;
  if (q < (u128{1} << 52)) {
    ++s;
    q = (part << s) / whole;
  }
  // Round to nearest, ties to even; 2 * remainder < 2 * whole < 2^65. A carry to 2^53 is
  // still exact.
  const u128 twice_rest = 2 * ((part << s) - q * whole);
  if (twice_rest > whole || (twice_rest == whole && (q & 1) != 0)) ++q;
  return std::ldexp(static_cast<double>(q), -s);
}

}  // namespace amberlode

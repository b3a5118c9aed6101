// One admitted class as the fast sweep carries it: modulus and residue narrowed to 32 bits,
// and its 0-based position in file order. Narrowing is exact once a class is admitted:
// a < n <= period <= SAFETY_LIMIT < 2^32, and there are fewer than 2^32 classes.
#pragma once

#include <cstdint>

#include "base/limits.h"

namespace amberlode {

struct SweepClass {
  uint32_t modulus;
  uint32_t residue;
  uint32_t index;
};

}  // namespace amberlode

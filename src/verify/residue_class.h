// The bound on the common period that keeps the residue sweep affordable. Residue
// classes themselves are part of the public interface.
#pragma once

#include <amberlode/types.h>

#include "base/u128.h"

namespace amberlode {

// The largest common period admitted. A larger period is refused, never sampled.
inline constexpr u128 SAFETY_LIMIT = 100000000;

}  // namespace amberlode

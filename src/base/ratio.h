// A share of two counts as a double: the quotient rounded once, to the nearest double
// (ties to even), so that a share printed from it is the exact share's nearest double and
// not one ulp beside it, as dividing two rounded doubles can be above 2^53.
#pragma once

#include "base/u128.h"

namespace amberlode {

// part / whole correctly rounded, for part <= whole and 1 <= whole < 2^64.
double share_of(u128 part, u128 whole);

}  // namespace amberlode

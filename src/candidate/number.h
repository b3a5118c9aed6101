// The one number syntax of a candidate: at most one leading plus sign, then ASCII digits
// only, any number of leading zeros, value at most 2^128 - 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/u128.h"

namespace amberlode {

// The value of `text`, or nothing when it is not a number by that syntax or too large.
std::optional<u128> parse_decimal(std::string_view text);

}  // namespace amberlode

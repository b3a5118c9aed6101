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

// Reads the field `name` from `token` (absent when the stream is exhausted). On failure
// returns false and sets `*err` to "missing {name}" or "{name} is not a nonnegative
// integer"; the token's own text never shows in the reason.
bool parse_u128(std::optional<std::string_view> token, std::string_view name, u128* value,
                std::string* err);

}  // namespace amberlode

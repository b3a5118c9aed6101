// Decimal fields of a candidate.
#include "candidate/number.h"

#include <algorithm>
#include <cstdint>

namespace amberlode {

namespace {

// 10^19 - 1 < 2^64, so the first 19 digits accumulate in 64 bits without overflow.
constexpr size_t NARROW_DIGITS = 19;
// 10^32 - 1 < 2^128, so a value of at most 32 digits accumulates without overflow.
constexpr size_t UNCHECKED_DIGITS = 32;

}  // namespace

std::optional<u128> parse_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;  // the empty text or a lone plus sign
  // One pass over the digits: a wrong character anywhere and an overflow both give
  // nothing, so the order in which they are found does not matter.
  const size_t narrow = std::min(text.size(), NARROW_DIGITS);
  uint64_t head = 0;
  for (size_t i = 0; i < narrow; ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return std::nullopt;
    head = head * 10 + digit;
  }
  u128 value = head;
  for (size_t i = narrow; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return std::nullopt;
    if (i < UNCHECKED_DIGITS) {
      value = value * 10 + digit;
    } else if (__builtin_mul_overflow(value, u128{10}, &value) ||
               __builtin_add_overflow(value, u128{digit}, &value)) {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace amberlode

// Decimal printing of u128 values; the standard library's to_chars does not take them.
#include <algorithm>

#include "base/u128.h"

namespace amberlode {

std::string to_decimal(u128 value) {
  // 2^128 - 1 has 39 digits.
  char digits[40];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  std::reverse(digits, digits + n);
  return std::string(digits, static_cast<size_t>(n));
}

}  // namespace amberlode

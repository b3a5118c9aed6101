// Lookups in the generated Unicode tables. ASCII is decided without them (the generator
// checks that the tables agree there), as are code points beyond U+10FFFF.
#include "candidate/unicode_lookup.h"

#include <algorithm>
#include <span>

#include "candidate/unicode_tables.h"

namespace amberlode {

namespace {

bool contains(std::span<const UnicodeRange> table, char32_t c) {
  // The first range that starts after c; c is in the table only if it is in the range before.
  const auto after = std::upper_bound(table.begin(), table.end(), c,
                                      [](char32_t x, const UnicodeRange& r) { return x < r.lo; });
  return after != table.begin() && c <= std::prev(after)->hi;
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  return contains(WHITE_SPACE, c);
}

bool is_grapheme_extend(char32_t c) {
  if (c < 0x80) return false;
  return contains(GRAPHEME_EXTEND, c);
}

bool is_printable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c != 0x7F;
  if (c > 0x10FFFF) return false;
  return !contains(NOT_PRINTABLE, c);
}

}  // namespace amberlode

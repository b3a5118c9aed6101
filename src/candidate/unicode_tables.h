// The Unicode Character Database's data that the tokenizer and the quoting of tokens need
// (version 17.0.0), as sorted tables of code point ranges. The tables are generated into
// unicode_tables.cc by tools/gen_unicode_tables.mjs; unicode_lookup.h answers questions
// with them.
#pragma once

#include <span>

namespace amberlode {

// The inclusive code point range [lo, hi]. In each table the ranges are sorted, no two
// touch or overlap, and none reaches beyond U+10FFFF.
struct UnicodeRange {
  char32_t lo;
  char32_t hi;
};

// White_Space.
extern const std::span<const UnicodeRange> WHITE_SPACE;
// Grapheme_Extend.
extern const std::span<const UnicodeRange> GRAPHEME_EXTEND;
// The code points whose General_Category is Cc, Cf, Cs, Co, Cn, Zl, Zp or Zs, except
// U+0020.
extern const std::span<const UnicodeRange> NOT_PRINTABLE;

}  // namespace amberlode

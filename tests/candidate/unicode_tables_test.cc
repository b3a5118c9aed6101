// The generated Unicode tables and the lookups over them.
#include "candidate/unicode_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "candidate/unicode_lookup.h"

namespace amberlode {
namespace {

struct Case {
  char32_t c;
  bool expected;
};

std::string hex(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

// Past the last code point nothing has a property, whatever the tables' last range.
constexpr std::array<char32_t, 4> BEYOND_UNICODE = {0x110000, 0x1FFFFF, 0x7FFFFFFF, 0xFFFFFFFF};

// The lookups' binary search needs each table sorted, with no two ranges touching.
TEST(UnicodeTablesTest, TablesAreSortedDisjointAndWithinUnicode) {
  for (const std::span<const UnicodeRange> table : {WHITE_SPACE, GRAPHEME_EXTEND, NOT_PRINTABLE}) {
    ASSERT_FALSE(table.empty());
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_LE(table[i].lo, table[i].hi) << hex(table[i].lo);
      if (i > 0) {
        EXPECT_LT(table[i - 1].hi + 1, table[i].lo) << hex(table[i].lo);
      }
    }
    EXPECT_LE(table.back().hi, char32_t{0x10FFFF});
  }
}

TEST(UnicodeTablesTest, WhiteSpaceIsExactlyTheTwentyFiveCodePoints) {
  // U+001C..U+001F, U+180E, U+200B..U+200D, U+2060 and U+FEFF separate words in some
  // other definitions of white space, but not in this one.
  constexpr std::array<char32_t, 25> kWhiteSpace = {
      0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
      0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
      0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const bool expected = std::binary_search(kWhiteSpace.begin(), kWhiteSpace.end(), c);
    ASSERT_EQ(is_white_space(c), expected) << hex(c);
  }
  for (char32_t c : BEYOND_UNICODE) EXPECT_FALSE(is_white_space(c)) << hex(c);
}

TEST(UnicodeTablesTest, GraphemeExtend) {
  constexpr Case kCases[] = {
      {'a', false},
      {0x02FF, false},
      {0x0300, true},  // first code point of the table
      {0x0301, true},
      {0x036F, true},
      {0x0370, false},
      {0x0903, false},  // DEVANAGARI SIGN VISARGA: a spacing mark
      {0x200C, true},   // ZERO WIDTH NON-JOINER
      // ZERO WIDTH JOINER has Grapheme_Cluster_Break=ZWJ, not Extend, and so no
      // Grapheme_Extend.
      {0x200D, false},
      {0xFE0F, true},    // VARIATION SELECTOR-16
      {0x1F3FB, false},  // an emoji modifier: Extend for grapheme clusters, not Grapheme_Extend
      {0xE001F, false},
      {0xE0020, true},  // TAG SPACE
      {0xE0041, true},
      {0xE007F, true},  // CANCEL TAG
      {0xE0080, false},
      {0xE01EF, true},  // VARIATION SELECTOR-256, the last Grapheme_Extend code point
      {0xE01F0, false},
      // New in Unicode 17.0 (unassigned in 16.0): COMBINING LEFT TACK ABOVE, SHARADA
      // VOWEL SIGN OE, TAI YO SIGN UE. SHARADA VOWEL SIGN OOE is a new spacing mark.
      {0x1AE0, true},
      {0x11B60, true},
      {0x1E6E3, true},
      {0x11B61, false},
      {0x10FFFF, false},
  };
  for (const Case& k : kCases) EXPECT_EQ(is_grapheme_extend(k.c), k.expected) << hex(k.c);
  for (char32_t c : BEYOND_UNICODE) EXPECT_FALSE(is_grapheme_extend(c)) << hex(c);
}

TEST(UnicodeTablesTest, PrintableAscii) {
  for (char32_t c = 0; c < 0x80; ++c) {
    EXPECT_EQ(is_printable(c), c >= 0x20 && c <= 0x7E) << hex(c);
  }
}

TEST(UnicodeTablesTest, Printable) {
  constexpr Case kCases[] = {
      {0x00E9, true},
      {0xFFFD, true},
      {0x1F600, true},  // GRINNING FACE
      {0x0301, true},   // marks are printable
      // Assigned in Unicode 17.0, unassigned in 16.0: SAUDI RIYAL SIGN, SIDETIC LETTER N01,
      // LANDSLIDE, and the first and last ideographs of CJK Extension J.
      {0x20C1, true},
      {0x10940, true},
      {0x1F6D8, true},
      {0x323B0, true},
      {0x33479, true},
      {0x3347A, false},  // unassigned, just after Extension J
      {0x0080, false},
      {0x0085, false},
      {0x009F, false},
      {0x00A0, false},  // Zs
      {0x00AD, false},  // Cf
      {0x0378, false},  // Cn
      {0x2000, false},  // Zs
      {0x200B, false},
      {0x2028, false},  // Zl
      {0x2029, false},  // Zp
      {0x3000, false},  // Zs
      {0xD800, false},  // Cs
      {0xDFFF, false},
      {0xE000, false},  // Co
      {0xF8FF, false},
      {0xFEFF, false},
      {0xFFFE, false},  // noncharacters are Cn
      {0xFFFF, false},
      {0xE0001, false},  // LANGUAGE TAG, Cf
      {0xF0000, false},  // Co
      {0x10FFFD, false},
      {0x10FFFF, false},
  };
  for (const Case& k : kCases) EXPECT_EQ(is_printable(k.c), k.expected) << hex(k.c);
  for (char32_t c : BEYOND_UNICODE) EXPECT_FALSE(is_printable(c)) << hex(c);
}

}  // namespace
}  // namespace amberlode

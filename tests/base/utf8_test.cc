// Strict UTF-8 validation, decoding, and the two repairs.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace amberlode {
namespace {

TEST(Utf8, AcceptsWellFormedText) {
  const std::string cases[] = {"", "plain ASCII, longer than one eight-byte word",
                               std::string("\0", 1), "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80",
                               "\xED\x9F\xBF",      // U+D7FF, just below the surrogates
                               "\xEE\x80\x80",      // U+E000
                               "\xEF\xBB\xBF",      // byte-order mark
                               "\xEF\xBF\xBF",      // U+FFFF, a noncharacter but valid
                               "\xF0\x90\x80\x80",  // U+10000
                               "\xF4\x8F\xBF\xBF",  // U+10FFFF
                               // Split so that the hex escape ends before "abc".
                               "12345678\xC3\xA9"  // NOLINT(bugprone-suspicious-missing-comma)
                               "abc"};
  for (const std::string& s : cases) EXPECT_TRUE(is_valid_utf8(s)) << s;
}

TEST(Utf8, RejectsIllFormedText) {
  const std::string cases[] = {"\x80", "\xBF",
                               "\xC0\x80",  // overlong NUL
                               "\xC1\xBF",
                               "\xE0\x9F\xBF",      // overlong three-byte
                               "\xED\xA0\x80",      // U+D800
                               "\xED\xBF\xBF",      // U+DFFF
                               "\xF0\x8F\xBF\xBF",  // overlong four-byte
                               "\xF4\x90\x80\x80",  // above U+10FFFF
                               "\xF5\x80\x80\x80", "\xFF", "\xFE",
                               "\xC3",  // truncated at the end
                               "\xE2\x82", "\xF0\x9F\x98",
                               "\xC3"  // NOLINT(bugprone-suspicious-missing-comma)
                               "A",    // a continuation missing
                               // A lead byte where the third or fourth byte belongs.
                               "\xE2\x82\xC3", "\xE2\x82\xF4", "\xF0\x9F\x98\xC3",
                               "\xF0\x9F\xE2\x82",
                               "0123456789abcdef\xE9 "};  // after the ASCII fast path
  for (const std::string& s : cases) EXPECT_FALSE(is_valid_utf8(s)) << s;
}

// The prefix of a stream that is settled, and whether what follows it is settled as broken
// or may still be completed by more bytes.
TEST(Utf8, ScansAStreamPrefix) {
  struct Case {
    std::string bytes;
    size_t valid;
    bool broken;
  };
  const Case cases[] = {
      {"", 0, false},
      {"12 5 \xC3\xA9", 7, false},
      {"12\xC3", 2, false},  // cut off: the next read may complete each of these
      {"12\xE2\x82", 2, false},
      {"12\xF0\x9F\x98", 2, false},
      {"\xE0", 0, false},
      {"\xF4", 0, false},
      {"12\x80", 2, true},  // never a sequence, whatever follows
      {"12\xC1", 2, true},
      {"12\xF5", 2, true},
      {"12\xFF", 2, true},
      {"12\xE0\x80", 2, true},  // overlong from its second byte
      {"12\xED\xA0", 2, true},  // a surrogate from its second byte
      {"12\xF4\x90", 2, true},  // above U+10FFFF from its second byte
      {"12\xE2\x82\xC3", 2, true},
      {"12\xF0\x9F\x98\xF0", 2, true},
      {"0123456789abcdef\xFF\xC3", 16, true},  // the first break decides
  };
  for (const Case& c : cases) {
    const Utf8Prefix got = scan_utf8(c.bytes);
    EXPECT_EQ(got.valid, c.valid) << c.bytes;
    EXPECT_EQ(got.broken, c.broken) << c.bytes;
  }
}

TEST(Utf8, DecodesAndEncodesEveryLength) {
  for (char32_t c : {U'\0', U'A', U'\u00E9', U'\u0800', U'\uFEFF', U'\U0001F600', U'\U0010FFFF'}) {
    std::string s;
    append_utf8(c, &s);
    ASSERT_TRUE(is_valid_utf8(s));
    size_t pos = 0;
    EXPECT_EQ(decode_next(s, &pos), c);
    EXPECT_EQ(pos, s.size());
  }
}

TEST(Utf8, ReplacesEachMaximalIllFormedSubpart) {
  EXPECT_EQ(replace_invalid_utf8("ok"), "ok");
  EXPECT_EQ(replace_invalid_utf8("a\xFF"
                                 "b"),
            "a\xEF\xBF\xBD"
            "b");
  // A truncated three-byte sequence is one subpart; the stray continuation is another.
  EXPECT_EQ(replace_invalid_utf8("\xE2\x82\x80\x80"), "\xE2\x82\x80\xEF\xBF\xBD");
  EXPECT_EQ(replace_invalid_utf8("\xE2\x82"
                                 "x"),
            "\xEF\xBF\xBD"
            "x");
  EXPECT_EQ(replace_invalid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, EscapesBadBytesAndBackslashes) {
  EXPECT_EQ(escape_invalid_utf8("a\xFF.txt"), "a\\xff.txt");
  EXPECT_EQ(escape_invalid_utf8("\\xff\xFF"), "\\\\xff\\xff");
  EXPECT_EQ(escape_invalid_utf8("\xC3\xA9\xC3"), "\xC3\xA9\\xc3");
  EXPECT_TRUE(is_valid_utf8(escape_invalid_utf8("\x80\xC0\xF5\xED\xA0\x80")));
}

}  // namespace
}  // namespace amberlode

// Tokens over the candidate text, the surplus check and the quoted form of a token.
#include "candidate/token_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "candidate/quote.h"

namespace amberlode {
namespace {

std::vector<std::string> tokens_of(std::string_view text) {
  TokenStream stream(text);
  std::vector<std::string> out;
  while (auto t = stream.next_token()) out.emplace_back(*t);
  return out;
}

using Tokens = std::vector<std::string>;

TEST(TokenStream, SplitsOnUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string text;
    Tokens want;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\r\n\v\f", {}},
      {"12 5", {"12", "5"}},
      {"  12\r\n\r\n5  ", {"12", "5"}},
      {"a\xC2\x85"
       "b\xC2\xA0"
       "c\xE1\x9A\x80"
       "d\xE2\x80\x80"
       "e\xE2\x80\x8A"
       "f",
       {"a", "b", "c", "d", "e", "f"}},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c\xE2\x80\xAF"
       "d\xE2\x81\x9F"
       "e\xE3\x80\x80"
       "f",
       {"a", "b", "c", "d", "e", "f"}},
      // Not white space: they belong to the token. U+0008 and U+000E lie just outside
      // TAB to CR.
      {"1\x08"
       "2",
       {"1\x08"
        "2"}},
      {"1\x0E"
       "2",
       {"1\x0E"
        "2"}},
      {"1\x1F"
       "2",
       {"1\x1F"
        "2"}},
      {"1\xE2\x80\x8B"
       "2",
       {"1\xE2\x80\x8B"
        "2"}},
      {"1\xE1\xA0\x8E"
       "2",
       {"1\xE1\xA0\x8E"
        "2"}},
      {"\xEF\xBB\xBF"
       "7 0",
       {"\xEF\xBB\xBF"
        "7",
        "0"}},
      {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens_of(c.text), c.want) << c.text;
}

TEST(TokenStream, TokensAreViewsIntoTheText) {
  const std::string text = "  12\t345 ";
  TokenStream stream(text);
  const auto first = stream.next_token();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->data(), text.data() + 2);
  const auto second = stream.next_token();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->data(), text.data() + 5);
  EXPECT_EQ(second->size(), 3u);
}

TEST(TokenStream, StaysExhausted) {
  TokenStream stream("7");
  EXPECT_EQ(stream.next_token(), "7");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(stream.next_token());
  std::string err;
  EXPECT_TRUE(stream.expect_end(&err));
}

// The plain-number path takes the token that next_token would give only when it is 1 to 19
// ASCII digits between ASCII white space (or the text's ends), and otherwise leaves it.
TEST(TokenStream, PlainNumbersTakenOnlyWhereTheGeneralPathAgrees) {
  struct Case {
    std::string text;
    std::vector<std::optional<uint64_t>> want;  // per token: its value if taken plainly
  };
  const Case cases[] = {
      {"12 5\n2 0\t", {12, 5, 2, 0}},
      {"  007", {7}},
      {"9999999999999999999 10000000000000000000", {9999999999999999999ULL, std::nullopt}},
      {"+1 1a 1", {std::nullopt, std::nullopt, 1}},
      {"1\xC2\xA0"
       "2",
       {std::nullopt, 2}},  // ends at NO-BREAK SPACE
      {"\xC2\xA0"
       "3 4",
       {std::nullopt, 4}},                     // after it
      {"5\xEF\xBC\x91 6", {std::nullopt, 6}},  // a full-width digit in the token
  };
  for (const Case& c : cases) {
    TokenStream plain(c.text);
    TokenStream general(c.text);
    for (const std::optional<uint64_t>& want : c.want) {
      uint64_t value = 0;
      const bool took = plain.next_plain_number(&value);
      const std::optional<std::string_view> token = general.next_token();
      ASSERT_TRUE(token.has_value()) << c.text;
      EXPECT_EQ(took, want.has_value()) << c.text << ": " << *token;
      if (took) {
        EXPECT_EQ(value, *want) << c.text;
      } else {
        EXPECT_EQ(plain.next_token(), token) << c.text;
      }
    }
    uint64_t value = 0;
    EXPECT_FALSE(plain.next_plain_number(&value)) << c.text;
    EXPECT_FALSE(plain.next_token()) << c.text;
    EXPECT_FALSE(general.next_token()) << c.text;
  }
}

TEST(TokenStream, ExpectEndShowsOnlyTheFirstSurplusToken) {
  TokenStream stream("7 0 junk more");
  stream.next_token();
  stream.next_token();
  std::string err;
  EXPECT_FALSE(stream.expect_end(&err));
  EXPECT_EQ(err, "unexpected extra token \"junk\"");
}

TEST(QuoteToken, EscapesByTheFirstMatchingRule) {
  struct Case {
    std::string token;
    std::string want;
  };
  const Case cases[] = {
      {"8", R"("8")"},
      {"a\"b", R"("a\"b")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"it's", R"("it's")"},
      {std::string("\0", 1), R"("\0")"},
      {"\t\r\n", R"("\t\r\n")"},
      {"\x01", R"("\u{1}")"},
      {"\x1F\x7F", R"("\u{1f}\u{7f}")"},
      {"\xC2\x9F", R"("\u{9f}")"},
      {"\xC2\xAD", R"("\u{ad}")"},     // soft hyphen, Cf
      {"\xC3\xA9", "\"\xC3\xA9\""},    // é
      {"e\xCC\x81", R"("e\u{301}")"},  // Grapheme_Extend
      {"\xE2\x80\x8B\xE2\x80\x8D", R"("\u{200b}\u{200d}")"},
      {"\xEF\xBB\xBF"
       "9",
       R"("\u{feff}9")"},
      {"\xEE\x80\x80", R"("\u{e000}")"},             // private use
      {"\xEF\xBF\xBE", R"("\u{fffe}")"},             // noncharacter
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},          // U+FFFD is a symbol
      {"\xF3\xA0\x80\x81", R"("\u{e0001}")"},        // language tag, Cf
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},  // emoji
      {"\xE0\xA4\x83", "\"\xE0\xA4\x83\""},          // spacing mark, not Grapheme_Extend
      {"\xE2\x83\x81", "\"\xE2\x83\x81\""},          // U+20C1, assigned in Unicode 17.0
      {"\xF0\xB3\x91\xBA", R"("\u{3347a}")"},        // unassigned in Unicode 17.0
  };
  for (const Case& c : cases) EXPECT_EQ(quote_token(c.token), c.want) << c.token;
}

}  // namespace
}  // namespace amberlode

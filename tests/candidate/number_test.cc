// The number syntax of candidate fields.
#include "candidate/number.h"

#include <gtest/gtest.h>

#include <string>

namespace amberlode {
namespace {

const std::string MAX = "340282366920938463463374607431768211455";

TEST(ParseDecimal, AcceptsDigitsWithOnePlusAndLeadingZeros) {
  struct Case {
    std::string text;
    u128 value;
  };
  const Case cases[] = {
      {"0", 0},
      {"+0", 0},
      {"007", 7},
      {"+12", 12},
      // Either side of the 64-bit accumulation: 19 digits, 2^64 - 1 and 2^64.
      {"9999999999999999999", 9999999999999999999ULL},
      {"10000000000000000000", 10000000000000000000ULL},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", u128{UINT64_MAX} + 1},
      {"99999999999999999999999999999999",
       (u128{9999999999999999ULL} * 10000000000000000ULL + 9999999999999999ULL)},
      {"100000000000000000000000000000000", u128{10000000000000000ULL} * 10000000000000000ULL},
      {MAX, U128_MAX},
      {"+" + MAX, U128_MAX},
      {std::string(40, '0') + MAX, U128_MAX},
      {std::string(100, '0'), 0},
  };
  for (const Case& c : cases) {
    const auto got = parse_decimal(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.value) << c.text;
  }
}

TEST(ParseDecimal, RejectsEverythingElse) {
  const std::string cases[] = {"",
                               "+",
                               "-",
                               "-0",
                               "-5",
                               "++1",
                               "+-1",
                               "1+",
                               "12a",
                               "1e3",
                               "0x10",
                               "1.0",
                               "1/",  // the bytes either side of the digits
                               ":1",
                               "1234567890123456789/",      // past the 64-bit digits
                               std::string(35, '1') + ":",  // past the unchecked digits
                               "1_000",
                               "1,000",
                               " 1",
                               "1 ",
                               "\xEF\xBC\x91",  // full-width digit one
                               "340282366920938463463374607431768211456",
                               "400000000000000000000000000000000000000",
                               "3402823669209384634633746074317682114550",
                               std::string(40, '9'),
                               std::string("1\0", 2)};
  for (const std::string& text : cases) {
    EXPECT_FALSE(parse_decimal(text).has_value()) << text;
  }
}

TEST(ToDecimal, PrintsPlainDecimal) {
  EXPECT_EQ(to_decimal(0), "0");
  EXPECT_EQ(to_decimal(100000000), "100000000");
  EXPECT_EQ(to_decimal(u128{1} << 64), "18446744073709551616");
  EXPECT_EQ(to_decimal(U128_MAX), MAX);
}

}  // namespace
}  // namespace amberlode

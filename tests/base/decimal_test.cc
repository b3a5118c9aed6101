// The decimal form of u128 values, at every width the checker's numbers take.
#include <gtest/gtest.h>

#include <string>

#include "base/u128.h"

namespace amberlode {
namespace {

TEST(Decimal, PrintsEveryWidthWithoutLeadingZeros) {
  struct Case {
    u128 value;
    const char* text;
  };
  const u128 ten19 = 10000000000000000000u;
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {100000000, "100000000"},
      {ten19 - 1, "9999999999999999999"},
      {ten19, "10000000000000000000"},
      {UINT64_MAX, "18446744073709551615"},
      {u128{1} << 64, "18446744073709551616"},
      {ten19 * ten19, "100000000000000000000000000000000000000"},
      {U128_MAX, "340282366920938463463374607431768211455"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_decimal(c.value), c.text);
}

}  // namespace
}  // namespace amberlode

// Admission in-process: the period stays the exact lcm, and a refused class leaves the
// state as it was.
#include "verify/admission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "base/arith.h"

namespace amberlode {
namespace {

TEST(Admission, PeriodIsTheExactLcm) {
  Admission adm(1000);
  std::string err;
  for (u128 n : {4, 6, 10, 15, 100}) ASSERT_TRUE(adm.admit_class(1, n, 0, &err)) << err;
  EXPECT_EQ(adm.period(), 300u);
  EXPECT_EQ(adm.classes().size(), 5u);
  EXPECT_EQ(adm.classes().back(), (ResidueClass{100, 0}));
}

TEST(Admission, RefusedClassIsNotStored) {
  Admission adm(U128_MAX);
  std::string err;
  ASSERT_TRUE(adm.admit_class(1, 3, 0, &err));
  // Class 2 would make the period 3 * (2^128 - 2), which needs 130 bits.
  EXPECT_FALSE(adm.admit_class(2, U128_MAX - 1, 1, &err));
  EXPECT_EQ(err, "least common multiple overflows 128-bit exact arithmetic");
  EXPECT_EQ(adm.classes().size(), 1u);
  EXPECT_EQ(adm.period(), 3u);
  // Class 2 would make the period 3 * 33333334, above the limit.
  EXPECT_FALSE(adm.admit_class(2, 33333334, 1, &err));
  EXPECT_EQ(adm.period(), 3u);
  // The previous modulus is still 3, so 4 is increasing.
  EXPECT_TRUE(adm.admit_class(2, 4, 3, &err));
  EXPECT_EQ(adm.period(), 12u);
}

TEST(Admission, OverflowTestCoversTheWholeProduct) {
  // 2^64 * 2^64 wraps to 0 in the low half: only a full-width test sees it.
  Admission adm(U128_MAX);
  std::string err;
  ASSERT_TRUE(adm.reserve(2));
  EXPECT_FALSE(adm.admit_class(1, u128{1} << 64, 0, &err));
  EXPECT_EQ(err,
            "exact period 18446744073709551616 exceeds checker safety limit 100000000; "
            "this checker rejects rather than samples");
}

TEST(Gcd, RemainderLoop) {
  EXPECT_EQ(gcd_u128(1, 7), 1u);
  EXPECT_EQ(gcd_u128(12, 18), 6u);
  EXPECT_EQ(gcd_u128(U128_MAX, 3), 3u);
  EXPECT_EQ(gcd_u128(u128{1} << 100, u128{1} << 64), u128{1} << 64);
}

// The largest number of divisors of any number up to `limit`: the record is held by a
// product of the first primes with exponents that never increase, so only those are
// tried.
uint64_t most_divisors_up_to(uint64_t limit) {
  static constexpr uint64_t PRIMES[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31};
  uint64_t best = 1;
  const auto walk = [&](auto&& self, size_t p, uint64_t value, uint64_t divisors,
                        unsigned max_exponent) -> void {
    best = std::max(best, divisors);
    if (p == std::size(PRIMES)) return;
    uint64_t v = value;
    for (unsigned e = 1; e <= max_exponent && v <= limit / PRIMES[p]; ++e) {
      v *= PRIMES[p];
      self(self, p + 1, v, divisors * (e + 1), e);
    }
  };
  walk(walk, 0, 1, 1, 64);
  return best;
}

TEST(Admission, MostClassesIsTheMostDivisorsAboveOne) {
  EXPECT_EQ(most_divisors_up_to(12), 6u);
  EXPECT_EQ(most_divisors_up_to(73513440), 768u);  // 2^5 * 3^3 * 5 * 7 * 11 * 13 * 17
  EXPECT_EQ(most_divisors_up_to(static_cast<uint64_t>(SAFETY_LIMIT)), MOST_DIVISORS);
}

// Room for a count that the text cannot back is never asked for: the largest count
// reserves what MOST_CLASSES needs, and the classes that come are admitted.
TEST(Admission, ReservesAtMostRoomForTheMostClasses) {
  Admission adm(100);
  ASSERT_TRUE(adm.reserve(UINT64_MAX));
  std::string err;
  ASSERT_TRUE(adm.admit_class(1, 2, 0, &err)) << err;
  EXPECT_EQ(adm.classes().size(), 1u);
}

}  // namespace
}  // namespace amberlode

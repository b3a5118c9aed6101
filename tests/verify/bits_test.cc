// The word helpers of the sweep's bitsets, each against bit-by-bit arithmetic, so that a
// fault names its piece and not only a family.
#include "verify/bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace amberlode::sweep_bits {
namespace {

TEST(SweepBits, FunnelTakesSixtyFourBitsFromShift) {
  struct Case {
    uint64_t lo, hi;
    unsigned shift;
    uint64_t want;
  };
  const Case cases[] = {
      {0x0123456789abcdef, 0xfedcba9876543210, 0, 0x0123456789abcdef},  // hi drops out
      {0x0123456789abcdef, 0xfedcba9876543210, 4, 0x00123456789abcde},
      {0, 1, 63, 2},             // hi's bit 0 lands at bit 1
      {~uint64_t{0}, 0, 63, 1},  // only lo's top bit is left
      {0x8000000000000000, 0x0000000000000001, 32, 0x180000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(funnel(c.lo, c.hi, c.shift), c.want) << "shift " << c.shift;
  }
}

TEST(SweepBits, CombMarksEveryModulusThResidue) {
  for (uint32_t n = 1; n <= 64; ++n) {
    uint64_t want = 0;
    for (uint32_t b = 0; b < 64; ++b) want |= (b % n == 0 ? uint64_t{1} : 0) << b;
    EXPECT_EQ(comb(n), want) << "modulus " << n;
  }
}

TEST(SweepBits, TileRepeatsThePeriod) {
  // Periods under a word, across a word boundary, a whole word, longer ones; ends inside a
  // word, on a word boundary and short of one period.
  struct Case {
    uint64_t period, end;
  };
  const Case cases[] = {{1, 200}, {3, 64},   {5, 130},   {63, 129},   {64, 256},  {65, 300},
                        {97, 97}, {100, 90}, {127, 640}, {128, 1000}, {130, 131}, {257, 2000}};
  for (const Case& c : cases) {
    // A pattern with no repeat of its own inside the period: bit i is set when i*i % 7 < 3.
    const auto pattern = [](uint64_t i) { return (i * i + i / 5) % 7 < 3; };
    std::vector<uint64_t> words(c.end / 64 + 2, 0xa5a5a5a5a5a5a5a5);  // garbage beyond
    for (uint64_t i = 0; i < c.period && i < 64 * words.size(); ++i) {
      const uint64_t bit = uint64_t{1} << (i & 63);
      words[i >> 6] = pattern(i) ? words[i >> 6] | bit : words[i >> 6] & ~bit;
    }
    tile(words.data(), c.period, c.end);
    for (uint64_t i = 0; i < c.end; ++i) {
      const bool got = ((words[i >> 6] >> (i & 63)) & 1) != 0;
      ASSERT_EQ(got, pattern(i % c.period))
          << "period " << c.period << " end " << c.end << " bit " << i;
    }
  }
}

TEST(SweepBits, Read64ReadsAcrossWords) {
  const uint64_t words[] = {0x1111111111111111, 0x2222222222222222, 0};
  EXPECT_EQ(read64(words, 0), 0x1111111111111111u);
  EXPECT_EQ(read64(words, 64), 0x2222222222222222u);
  EXPECT_EQ(read64(words, 68), 0x0222222222222222u);
  EXPECT_EQ(read64(words, 60), 0x2222222222222221u);
}

}  // namespace
}  // namespace amberlode::sweep_bits

// The share of two counts, correctly rounded, against quotients rounded once by an exact
// reference (the hexadecimal literals); most rows are pairs where dividing the two counts
// as doubles lands one ulp off.
#include "base/ratio.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace amberlode {
namespace {

TEST(Ratio, ShareIsTheQuotientRoundedOnce) {
  const struct {
    uint64_t part, whole;
    double share;
  } cases[] = {
      {0, 1, 0},
      {1, 1, 1},
      {5, 5, 1},
      {1, 3, 0x1.5555555555555p-2},
      {2, 3, 0x1.5555555555555p-1},
      {11, 12, 0x1.d555555555555p-1},
      // Halfway between two doubles: to the even one, below and above.
      {(uint64_t{1} << 53) + 1, uint64_t{1} << 54, 0x1p-1},
      {(uint64_t{1} << 53) + 3, uint64_t{1} << 54, 0x1.0000000000002p-1},
      {1, UINT64_MAX, 0x1p-64},
      {UINT64_MAX - 1, UINT64_MAX, 1},  // nearer to 1 than to the double below it
      // The covered share of 0 (mod 536870929) and 0 (mod 2^31 - 1).
      {2684354575, 1152921540577198063, 0x1.3fffff7680005p-29},
      {2803484137130851768, 3730014548594632280, 0x1.80d1e5e4167d7p-1},
      {14714838362944087434u, 16581011637471275966u, 0x1.c660004ffc9dcp-1},
      {9248068698487047044u, 15242300881428793730u, 0x1.36a63d24f6d0ep-1},
      {13406845583002252723u, 17226430769424796640u, 0x1.8e79a4c6a5325p-1},
      {1142438424523311981, 1294927268320923531, 0x1.c3b5248136d47p-1},
      {12219904511014560170u, 15434798003248204858u, 0x1.955b301b60cf9p-1},
      {920377, 7142483720596979500, 0x1.222a7433dadf1p-43},
      {437485, 12396344174738516991u, 0x1.3de08cf39155p-45},
      {490318, 5447973295160525461, 0x1.9553055292fedp-44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.part) + " / " + std::to_string(c.whole));
    EXPECT_EQ(share_of(c.part, c.whole), c.share);
  }
}

}  // namespace
}  // namespace amberlode

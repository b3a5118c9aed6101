// The picture's layout of known periods, and its bins against a plain count residue by
// residue over random multiplicities.
#include "verify/picture.h"

#include <gtest/gtest.h>

#include <random>

namespace amberlode {
namespace {

TEST(Picture, LayoutOfKnownPeriods) {
  struct Case {
    uint32_t period;
    PictureLayout layout;
    uint32_t row_values, column_values, rows, columns;
  } cases[] = {
      {12, PictureLayout::line, 1, 12, 1, 12},
      {2048, PictureLayout::line, 1, 2048, 1, 2048},
      {12288, PictureLayout::grid, 3, 4096, 3, 64},  // 3 * 2^12
      {4096, PictureLayout::power_grid, 64, 64, 64, 64},
      {8192, PictureLayout::power_grid, 64, 128, 64, 64},    // 2^13: columns 2^7
      {6561, PictureLayout::power_grid, 81, 81, 27, 27},     // 3^8: 27 even bins, not 64
      {4489, PictureLayout::power_grid, 67, 67, 64, 64},     // 67^2: no divisor fits
      {260496, PictureLayout::grid, 243, 1072, 27, 16},      // 3^5, 2^4 67: 16 even bins
      {99459360, PictureLayout::grid, 9568, 10395, 52, 63},  // 2^5 13 23, 3^3 5 7 11
      {9699690, PictureLayout::grid, 3094, 3135, 34, 57},    // 2 7 13 17, 3 5 11 19
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    const PictureData p = picture_layout(c.period);
    EXPECT_EQ(p.layout, c.layout);
    EXPECT_EQ(p.row_values, c.row_values);
    EXPECT_EQ(p.column_values, c.column_values);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_EQ(p.columns, c.columns);
    EXPECT_EQ(uint64_t{p.row_values} * p.column_values, c.period);
  }
}

// Every residue in the bin of its row and column values, each bin a run of the residues'
// figures, on the line, coprime grids and prime-power grids, with even and uneven bins.
TEST(Picture, BinsAgreeWithAPlainCount) {
  std::mt19937_64 rng(20261225);
  for (const uint32_t period : {1u, 7u, 12u, 2048u, 2049u, 4096u, 4489u, 6561u, 12288u, 30030u,
                                65536u, 99991u * 2, 3u * 3 * 5 * 7 * 11 * 13, 243u * 1072}) {
    SCOPED_TRACE(period);
    std::vector<uint16_t> m(period);
    for (uint16_t& v : m) v = rng() % 4 == 0 ? 0 : static_cast<uint16_t>(rng() % 5);
    m[period - 1] = 0xFFFF;
    const PictureData got = count_picture(m);
    ASSERT_EQ(got.bins.size(), size_t{got.rows} * got.columns);
    std::vector<BinCount> want(got.bins.size());
    for (BinCount& b : want) b.least = ~uint64_t{0};
    for (uint32_t r = 0; r < period; ++r) {
      uint32_t y = 0;
      uint32_t x = r;
      if (got.layout == PictureLayout::grid) {
        y = r % got.row_values;
        x = r % got.column_values;
      } else if (got.layout == PictureLayout::power_grid) {
        y = r / got.column_values;
        x = r % got.column_values;
      }
      BinCount& b = want[size_t{uint64_t{y} * got.rows / got.row_values} * got.columns +
                         uint64_t{x} * got.columns / got.column_values];
      ++b.residues;
      b.uncovered += m[r] == 0;
      b.total += m[r];
      if (m[r] > 0) b.least = std::min<uint64_t>(b.least, m[r]);
      b.most = std::max<uint64_t>(b.most, m[r]);
    }
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      if (want[i].uncovered == want[i].residues) want[i].least = 0;
      EXPECT_EQ(got.bins[i].residues, want[i].residues);
      EXPECT_EQ(got.bins[i].uncovered, want[i].uncovered);
      EXPECT_EQ(got.bins[i].total, want[i].total);
      EXPECT_EQ(got.bins[i].least, want[i].least);
      EXPECT_EQ(got.bins[i].most, want[i].most);
    }
    // Each axis bin starts where the mapping says its first value goes.
    for (uint32_t i = 0; i < got.columns; ++i) {
      const uint32_t s = bin_start(i, got.column_values, got.columns);
      EXPECT_EQ(uint64_t{s} * got.columns / got.column_values, i);
      if (s > 0) {
        EXPECT_EQ(uint64_t{s - 1} * got.columns / got.column_values, i - 1);
      }
    }
  }
}

}  // namespace
}  // namespace amberlode

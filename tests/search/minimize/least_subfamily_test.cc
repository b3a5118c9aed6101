// The least covering subfamily against every subset of small families.
#include "search/minimize/least_subfamily.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <numeric>
#include <random>

namespace amberlode::minimize {
namespace {

// The fewest classes of `classes` (at most 20) that cover Z/period, by every subset; 0 when
// none does.
size_t fewest_by_every_subset(const std::vector<ResidueClass>& classes, uint32_t period) {
  size_t fewest = 0;
  for (uint32_t set = 1; set < (uint32_t{1} << classes.size()); ++set) {
    const auto size = static_cast<size_t>(std::popcount(set));
    if (fewest != 0 && size >= fewest) continue;
    std::vector<bool> covered(period, false);
    for (size_t j = 0; j < classes.size(); ++j) {
      if ((set >> j & 1) == 0) continue;
      for (auto x = static_cast<uint32_t>(classes[j].residue); x < period;
           x += static_cast<uint32_t>(classes[j].modulus)) {
        covered[x] = true;
      }
    }
    if (std::all_of(covered.begin(), covered.end(), [](bool b) { return b; })) fewest = size;
  }
  return fewest;
}

bool covers(const std::vector<ResidueClass>& classes, const std::vector<size_t>& keep,
            uint32_t period) {
  std::vector<bool> covered(period, false);
  for (const size_t j : keep) {
    for (auto x = static_cast<uint32_t>(classes[j].residue); x < period;
         x += static_cast<uint32_t>(classes[j].modulus)) {
      covered[x] = true;
    }
  }
  return std::all_of(covered.begin(), covered.end(), [](bool b) { return b; });
}

TEST(LeastSubfamily, KnownFamilies) {
  struct Case {
    std::vector<ResidueClass> classes;
    uint32_t period;
    LeastSubfamily::Status status;
    size_t size;
  };
  const Case cases[] = {
      // The classic cover with a redundant class on top.
      {{{2, 0}, {3, 0}, {4, 1}, {6, 1}, {12, 11}, {3, 1}}, 12, LeastSubfamily::Status::least, 5},
      // The irredundant pass drops the largest class first and keeps the four classes of
      // 4; the least keeps 0 mod 2 and two of them.
      {{{4, 0}, {4, 1}, {4, 2}, {4, 3}, {2, 0}}, 4, LeastSubfamily::Status::least, 3},
      {{{1, 0}, {2, 0}, {2, 1}}, 2, LeastSubfamily::Status::least, 1},
      {{{2, 0}, {3, 0}}, 6, LeastSubfamily::Status::none, 0},
  };
  for (const Case& c : cases) {
    const LeastSubfamily least = least_subfamily(c.classes, c.period);
    EXPECT_EQ(least.status, c.status);
    EXPECT_EQ(least.keep.size(), c.size);
    if (c.status == LeastSubfamily::Status::least) {
      EXPECT_TRUE(covers(c.classes, least.keep, c.period));
    } else {
      EXPECT_EQ(least.uncovered, 2u);  // 1 and 5 mod 6
    }
  }
}

// Random families of up to 14 distinct classes with moduli dividing 24 or 36: the search
// finds exactly the fewest that every subset finds, and its answer covers.
TEST(LeastSubfamily, AgreesWithEverySubset) {
  std::mt19937_64 random(7);
  int covering = 0;
  for (int round = 0; round < 300; ++round) {
    const uint32_t period = round % 2 == 0 ? 24 : 36;
    std::vector<uint32_t> divisors;
    for (uint32_t d = 2; d <= period; ++d) {
      if (period % d == 0) divisors.push_back(d);
    }
    std::vector<ResidueClass> classes;
    const size_t count = 4 + random() % 11;
    while (classes.size() < count) {
      const uint32_t n = divisors[random() % divisors.size()];
      const ResidueClass c{n, random() % n};
      if (std::find(classes.begin(), classes.end(), c) == classes.end()) classes.push_back(c);
    }
    const size_t fewest = fewest_by_every_subset(classes, period);
    const LeastSubfamily least = least_subfamily(classes, period);
    if (fewest == 0) {
      EXPECT_EQ(least.status, LeastSubfamily::Status::none) << round;
      continue;
    }
    ++covering;
    ASSERT_EQ(least.status, LeastSubfamily::Status::least) << round;
    EXPECT_EQ(least.keep.size(), fewest) << round;
    EXPECT_TRUE(covers(classes, least.keep, period)) << round;
  }
  EXPECT_GT(covering, 50);  // the rounds exercise the search, not only the refusal
}

TEST(LeastSubfamily, StopsWithACover) {
  const std::vector<ResidueClass> classes = {{2, 0}, {3, 0}, {4, 1}, {6, 1}, {12, 11}, {3, 1}};
  LeastOptions options;
  options.node_limit = 1;
  const LeastSubfamily least = least_subfamily(classes, 12, options);
  EXPECT_EQ(least.status, LeastSubfamily::Status::stopped);
  EXPECT_TRUE(covers(classes, least.keep, 12));
}

}  // namespace
}  // namespace amberlode::minimize

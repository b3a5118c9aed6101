// The counting split's analysis against the marking analysis, figure by figure, on every
// kind of family both can do: admitted families, greedy near-covers, and lenient families
// with copies, shared moduli and a modulus of 1; then the budget and the parts asked for.
#include "verify/count/analysis.h"

#include <gtest/gtest.h>

#include <random>

#include "base/arith.h"
#include "oracle/greedy.h"

namespace amberlode {
namespace {

// Every member that both analyses fill (the picture is the marking's alone), member by
// member where a difference needs naming; each class whole.
void expect_same(const Coverage& a, const Coverage& b) {
  EXPECT_EQ(a.uncovered_count, b.uncovered_count);
  EXPECT_EQ(a.first_holes, b.first_holes);
  EXPECT_EQ(a.hole_period, b.hole_period);
  EXPECT_EQ(a.hole_class_count, b.hole_class_count);
  EXPECT_EQ(a.hole_classes, b.hole_classes);
  EXPECT_EQ(a.multiplicity, b.multiplicity);
  EXPECT_EQ(a.irredundant, b.irredundant);
  ASSERT_EQ(a.classes.size(), b.classes.size());
  for (size_t i = 0; i < a.classes.size(); ++i) {
    EXPECT_TRUE(a.classes[i] == b.classes[i]) << "class " << i + 1;
  }
  Coverage without_picture = a;
  without_picture.picture = b.picture;
  EXPECT_TRUE(without_picture == b);
}

u128 period_of(const std::vector<ResidueClass>& classes) {
  u128 l = 1;
  for (const ResidueClass& c : classes) l = l / gcd_u128(l, c.modulus) * c.modulus;
  return l;
}

void expect_agrees(const std::vector<ResidueClass>& classes, size_t holes) {
  const u128 l = period_of(classes);
  WorkBudget budget{uint64_t{1} << 40};
  const std::optional<Coverage> counted =
      count_coverage(classes, static_cast<uint64_t>(l), holes, {}, &budget);
  ASSERT_TRUE(counted.has_value());
  expect_same(*counted, analyse_coverage(classes, l, holes));
}

std::vector<uint32_t> divisors_of(uint32_t period) {
  std::vector<uint32_t> d;
  for (uint32_t n = 1; n <= period; ++n) {
    if (period % n == 0) d.push_back(n);
  }
  return d;
}

// Random families over the divisors of periods long enough to be split more than once
// (above the leaf's 4096 residues) and short ones that end in a leaf at once.
TEST(CountCoverage, AgreesWithMarkingOnRandomFamilies) {
  std::mt19937_64 rng(20261225);
  const uint32_t periods[] = {12, 360, 5040, 10080, 27720, 30030, 65536, 83160};
  for (int round = 0; round < 160; ++round) {
    const uint32_t period = periods[rng() % std::size(periods)];
    const std::vector<uint32_t> divisors = divisors_of(period);
    std::vector<ResidueClass> classes;
    const int shape = round % 4;
    if (shape == 0) {
      // Admitted: distinct increasing moduli, the period among them.
      for (const uint32_t d : divisors) {
        if (d > 1 && (d == period || rng() % 3 == 0)) classes.push_back({d, rng() % d});
      }
    } else {
      // Lenient: moduli in any order, repeated, copies, now and then a modulus of 1.
      const size_t k = 1 + rng() % 40;
      for (size_t i = 0; i < k; ++i) {
        const uint32_t d = shape == 3 && rng() % 12 == 0 ? 1 : divisors[rng() % divisors.size()];
        classes.push_back({d, rng() % d});
        if (rng() % 5 == 0) classes.push_back(classes[rng() % classes.size()]);
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    expect_agrees(classes, 1 + rng() % 12);
  }
}

// Greedy covers and near-covers: each class takes the residue that covers most of what is
// left, so covers (and the subfamily), tight holes and shrinkable classes are common.
TEST(CountCoverage, AgreesWithMarkingOnGreedyCovers) {
  std::mt19937_64 rng(11);
  const uint32_t periods[] = {48, 120, 720, 5040, 10080, 55440};
  for (int round = 0; round < 60; ++round) {
    const uint32_t period = periods[rng() % std::size(periods)];
    std::vector<uint32_t> moduli;
    for (const uint32_t d : divisors_of(period)) {
      if (d != 1 && rng() % 3 != 0) moduli.push_back(d);
    }
    std::vector<ResidueClass> classes =
        oracle::greedy_family(moduli, period, std::nullopt,
                              [&](std::span<const uint32_t> best) { return rng() % best.size(); });
    if (classes.empty()) continue;
    if (round % 3 == 0) classes.pop_back();  // a near-cover
    SCOPED_TRACE("round " + std::to_string(round));
    expect_agrees(classes, 10);
  }
}

// Copies push a multiplicity far past 16 bits, and every class is a copy.
TEST(CountCoverage, CopiesAreWeighted) {
  std::vector<ResidueClass> classes(70000, {2, 0});
  classes.push_back({3, 1});
  classes.push_back({6, 5});
  expect_agrees(classes, 10);
}

// Holes that repeat with a period below the family's: the hole classes are the holes below
// that period, whether the first holes asked for stop short of it, reach past it, or are
// all the holes there are.
TEST(CountCoverage, HoleClassesBelowAShorterHolePeriod) {
  // Holes 2 (mod 3) over 6 residues; 3 (mod 4) over 12 (1 mod 4 as its three lifts mod
  // 12); 8 classes mod 30 over 450 (1 mod 3 and 2 mod 5 as their lifts mod 9 and 25).
  const std::vector<std::vector<ResidueClass>> families = {
      {{3, 0}, {6, 1}, {6, 4}},
      {{2, 0}, {12, 1}, {12, 5}, {12, 9}},
      {{2, 0}, {9, 1}, {9, 4}, {9, 7}, {25, 2}, {25, 7}, {25, 12}, {25, 17}, {25, 22}},
  };
  for (size_t f = 0; f < families.size(); ++f) {
    for (const size_t holes : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{10}}) {
      SCOPED_TRACE("family " + std::to_string(f) + ", holes " + std::to_string(holes));
      expect_agrees(families[f], holes);
    }
  }
}

// Every hole asked for (SIZE_MAX): exactly the holes there are, smallest first.
TEST(CountCoverage, ListsEveryHoleWhenAskedForAll) {
  const std::vector<ResidueClass> classes = {{2, 0}, {3, 0}, {5, 0}};
  WorkBudget budget{uint64_t{1} << 30};
  const std::optional<Coverage> c = count_coverage(classes, 30, SIZE_MAX, {}, &budget);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->first_holes, (std::vector<u128>{1, 7, 11, 13, 17, 19, 23, 29}));
  EXPECT_EQ(c->hole_period, 30u);
  EXPECT_EQ(c->hole_classes, c->first_holes);
  expect_agrees(classes, SIZE_MAX);
}

// Many copies of every divisor of 99459360 as a modulus, all with residue 0: the split
// counts them within the default budget (the marking would recount every residue held
// more than 65535 times, and ran for minutes). The uncovered residues are those prime to
// the period: phi(99459360) of them.
TEST(CountCoverage, CopiesOfEveryDivisorAreCountedWithinTheBudget) {
  constexpr uint64_t PERIOD = 99459360;
  std::vector<uint64_t> divisors;
  for (uint64_t d = 2; d <= PERIOD; ++d) {
    if (PERIOD % d == 0) divisors.push_back(d);
  }
  std::vector<ResidueClass> classes;
  for (size_t i = 0; i < 100000; ++i) classes.push_back({divisors[i % divisors.size()], 0});
  WorkBudget budget{uint64_t{1} << 28};
  const std::optional<Coverage> c = count_coverage(classes, PERIOD, 10, {}, &budget);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->uncovered_count, 18247680u);
  EXPECT_EQ(c->first_holes.front(), 1u);
  EXPECT_EQ(c->multiplicity.back(), 1u);  // residue 0, in every class
  EXPECT_EQ(c->multiplicity.size(), classes.size() + 1);
  EXPECT_TRUE(c->irredundant.empty());
}

TEST(CountCoverage, GivesUpPastItsBudget) {
  std::vector<ResidueClass> classes;
  for (const uint32_t d : divisors_of(83160)) {
    if (d > 1) classes.push_back({d, (d * 7 + 3) % d});
  }
  WorkBudget budget{1000};
  EXPECT_FALSE(count_coverage(classes, 83160, 10, {}, &budget).has_value());
}

// Only the parts asked for are filled.
TEST(CountCoverage, FillsOnlyThePartsWanted) {
  const std::vector<ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  WorkBudget budget{uint64_t{1} << 30};
  const std::optional<Coverage> c = count_coverage(
      erdos, 12, 10, {.coverage = true, .classes = false, .subfamily = false}, &budget);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->multiplicity, (std::vector<uint64_t>{0, 8, 4}));
  EXPECT_TRUE(c->classes.empty());
  EXPECT_TRUE(c->irredundant.empty());
}

}  // namespace
}  // namespace amberlode

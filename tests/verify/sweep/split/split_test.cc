// The split sweep beyond the command's period limit, where the literal sweep cannot
// follow: factorisation, towers of known covers (substitution keeps a minimal cover
// minimal, and removing one class leaves holes that are known), a marking sweep over a
// period just above the limit, and the budget that ends a family too costly to decide.
#include "verify/sweep/split/split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/factor.h"
#include "oracle/marking_sweep.h"
#include "verify/sweep/sweep.h"

namespace amberlode {

void PrintTo(const SweepResult& r, std::ostream* os);  // in sweep_test.cc

namespace {

using Kind = SweepResult::Kind;
using Classes = std::vector<ResidueClass>;

constexpr uint64_t AMPLE_WORK = uint64_t{1} << 30;

TEST(Factor, PrimePowersOfPeriodsBelow2To64) {
  struct Case {
    uint64_t n;
    std::vector<PrimePower> want;
  };
  const Case cases[] = {
      {1, {}},
      {2, {{2, 1, 2}}},
      {99459360,
       {{2, 5, 32}, {3, 3, 27}, {5, 1, 5}, {7, 1, 7}, {11, 1, 11}, {13, 1, 13}, {23, 1, 23}}},
      {uint64_t{1} << 63, {{2, 63, uint64_t{1} << 63}}},
      {18446744073709551557u, {{18446744073709551557u, 1, 18446744073709551557u}}},  // prime
      // Two primes above the trial division, one squared: Pollard's rho must find them.
      {4294967291u * uint64_t{4294967279u},
       {{4294967279u, 1, 4294967279u}, {4294967291u, 1, 4294967291u}}},
      {uint64_t{65537} * 65537 * 65537, {{65537, 3, uint64_t{65537} * 65537 * 65537}}},
      {uint64_t{614889782588491410},
       {{2, 1, 2},
        {3, 1, 3},
        {5, 1, 5},
        {7, 1, 7},
        {11, 1, 11},
        {13, 1, 13},
        {17, 1, 17},
        {19, 1, 19},
        {23, 1, 23},
        {29, 1, 29},
        {31, 1, 31},
        {37, 1, 37},
        {41, 1, 41},
        {43, 1, 43},
        {47, 1, 47}}},
  };
  for (const Case& c : cases) {
    const std::vector<PrimePower> got = factor_u64(c.n);
    ASSERT_EQ(got.size(), c.want.size()) << c.n;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].prime, c.want[i].prime) << c.n;
      EXPECT_EQ(got[i].exponent, c.want[i].exponent) << c.n;
      EXPECT_EQ(got[i].power, c.want[i].power) << c.n;
    }
  }
  EXPECT_TRUE(is_prime_u64(3215031751u * 0 + 2147483647u));
  EXPECT_FALSE(is_prime_u64(3215031751u));  // a strong pseudoprime to bases 2, 3, 5 and 7
  EXPECT_FALSE(is_prime_u64(uint64_t{3825123056546413051}));  // to bases 2 up to 23
}

// Erdős's cover, and Selfridge's cover of period 36.
const Classes ERDOS = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
const Classes SELFRIDGE = {{2, 0}, {3, 1}, {4, 1}, {9, 3}, {12, 11}, {18, 15}, {36, 27}};

// Replaces the last class a (mod n) of `family` by the classes a + n b (mod n m) of
// `cover`: the residues of a (mod n) are covered by the scaled cover instead. When that
// class alone covers its residues (true of the last class of either cover, and kept by
// the substitution), a minimal cover stays minimal. The new moduli exceed n, so they stay
// increasing.
Classes substitute_last(Classes family, const Classes& cover) {
  const ResidueClass last = family.back();
  family.pop_back();
  for (const ResidueClass& c : cover) {
    family.push_back({last.modulus * c.modulus, last.residue + last.modulus * c.residue});
  }
  return family;
}

Classes erdos_tower(int levels) {
  Classes family = ERDOS;
  for (int i = 1; i < levels; ++i) family = substitute_last(family, ERDOS);
  return family;
}

u128 period_of(const Classes& classes) {
  u128 l = 1;
  for (const ResidueClass& c : classes) {
    u128 a = l;
    u128 b = c.modulus;
    while (b != 0) {
      const u128 t = a % b;
      a = b;
      b = t;
    }
    l = l / a * c.modulus;
  }
  return l;
}

SweepResult decided(const Classes& classes) {
  const std::optional<SweepResult> r =
      sweep_residues_within(classes, period_of(classes), AMPLE_WORK);
  EXPECT_TRUE(r.has_value()) << "period " << to_decimal(period_of(classes));
  return r.value_or(SweepResult{Kind::uncovered, ~u128{0}, 0});
}

TEST(SplitBeyondLimit, TowersOfCoversStayMinimal) {
  for (int levels = 1; levels <= 17; ++levels) {  // periods 12 to 12^17 < 2^64
    const Classes tower = erdos_tower(levels);
    EXPECT_EQ(decided(tower), SweepResult{}) << levels << " levels";
    // Selfridge's cover on top, and then Erdős's again: other primes and exponents.
    const Classes mixed =
        substitute_last(substitute_last(erdos_tower(std::min(levels, 14)), SELFRIDGE), ERDOS);
    EXPECT_EQ(decided(mixed), SweepResult{}) << levels << " levels and Selfridge's";
  }
}

TEST(SplitBeyondLimit, RemovingAClassOfATowerLeavesKnownHoles) {
  for (int levels = 2; levels <= 17; ++levels) {
    const Classes tower = erdos_tower(levels);
    // Without its last class r (mod 12^levels), exactly that class is uncovered: r is
    // the smallest hole.
    Classes without_last = tower;
    without_last.pop_back();
    EXPECT_EQ(decided(without_last), (SweepResult{Kind::uncovered, tower.back().residue, 0}))
        << levels << " levels";
    // Without the class 5 (mod 6) of its last level, scaled into r (mod 12^(levels-1)),
    // the residue 11 of that level is the only one lost: r + 11 * 12^(levels - 1).
    Classes without_inner = tower;
    const size_t inner = tower.size() - 2;  // the scaled 5 (mod 6)
    const u128 level = tower[inner].modulus / 6;
    const u128 r = tower[inner].residue - 5 * level;
    without_inner.erase(without_inner.begin() + static_cast<ptrdiff_t>(inner));
    EXPECT_EQ(decided(without_inner), (SweepResult{Kind::uncovered, r + 11 * level, 0}))
        << levels << " levels";
    // A class added inside the first level's 0 (mod 2): covered twice, never essential.
    Classes with_extra = tower;
    with_extra.push_back({tower.back().modulus * 2, 0});
    EXPECT_EQ(decided(with_extra), (SweepResult{Kind::not_essential, 0, tower.size()}))
        << levels << " levels";
  }
}

TEST(SplitBeyondLimit, AgreesWithMarkingJustAboveTheLimit) {
  // Five levels of Erdős's cover and Selfridge's on top: period 12^5 * 36 = 8957952 * 12
  // = 107495424, above 10^8.
  const Classes cover = substitute_last(erdos_tower(6), SELFRIDGE);
  const uint64_t period = static_cast<uint64_t>(period_of(cover));
  ASSERT_GT(period, uint64_t{100000000});
  std::vector<Classes> families = {cover};
  for (const size_t j : {size_t{2}, cover.size() - 4, cover.size() - 1}) {
    Classes damaged = cover;
    damaged.erase(damaged.begin() + static_cast<ptrdiff_t>(j));
    families.push_back(damaged);
    damaged = cover;
    damaged[j].residue = (damaged[j].residue + 1) % damaged[j].modulus;
    families.push_back(damaged);
  }
  for (const Classes& family : families) {
    if (period_of(family) != period) continue;  // the comparison is over one period
    EXPECT_EQ(decided(family), oracle::marking_sweep(family, period));
  }
}

TEST(SplitBeyondLimit, LargePrimesInThePeriod) {
  // Periods 12 p q with p and q primes near 2^30, found by Pollard's rho; the split on each
  // costs a few groups however large p is, and its hole search finds the least residue of a
  // progression modulo p without a loop over its values.
  const u128 p = 1073741789;  // the largest prime below 2^30
  const u128 q = 1073741783;  // the next one below
  const u128 m = 12 * p * q;
  struct Case {
    const char* name;
    Classes classes;
    SweepResult want;
  };
  const Case cases[] = {
      // Inside 7 (mod 12): never essential.
      {"inside the last class",
       {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}, {m, m - 5}},
       {Kind::not_essential, 0, 5}},
      // 7 (mod 12) left to classes modulo 12p and 12q: residues 7 + 12x with x = 0 (mod
      // p) or x = 1 (mod q) are covered, the least other one is x = 2, residue 31.
      {"a large prime apart",
       {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12 * p, 7}, {12 * q, 19}},
       {Kind::uncovered, 31, 0}},
      // One residue of 7 (mod 12) covered, by a class modulo 12 p q: the least hole is 19.
      {"one class modulo 12 p q",
       {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {m, 7}},
       {Kind::uncovered, 19, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decided(c.classes), c.want) << c.name;
    // The split alone, with no marking pass in front: its search must find the hole.
    const SplitOutcome alone = split_sweep(c.classes, static_cast<uint64_t>(period_of(c.classes)),
                                           std::vector<uint8_t>(c.classes.size(), 0),
                                           {AMPLE_WORK, AMPLE_WORK, AMPLE_WORK, 0});
    EXPECT_TRUE(alone.decided) << c.name;
    EXPECT_EQ(alone.result, c.want) << c.name;
  }
}

TEST(SplitBeyondLimit, WorkBudgetEndsACostlyFamily) {
  const Classes tower = erdos_tower(12);
  const u128 period = period_of(tower);
  EXPECT_EQ(sweep_residues_within(tower, period, 10), std::nullopt);
  EXPECT_EQ(sweep_residues_within(tower, period, AMPLE_WORK), SweepResult{});
  // Within the command's limit the block sweep stands behind the split, whatever the budget.
  const Classes small = erdos_tower(7);  // 12^7 = 35831808
  EXPECT_EQ(sweep_residues_within(small, period_of(small), 1), SweepResult{});
  Classes holed = small;
  holed.pop_back();
  EXPECT_EQ(sweep_residues_within(holed, period_of(holed), 1),
            (SweepResult{Kind::uncovered, small.back().residue, 0}));
}

}  // namespace
}  // namespace amberlode

// The coverage analysis against the literal definitions (coverage_literal.h), on random
// families: admitted ones and ones that break the rules the report sees through
// (repeated and unordered moduli, modulus 1); the sweep's differential tests run the same
// comparison on every family they make. Then the cases that need a family of their own.
#include "verify/coverage.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "base/arith.h"
#include "oracle/greedy.h"
#include "verify/admission.h"
#include "verify/coverage_literal.h"

namespace amberlode {
namespace {

// Random families over divisors of a few periods.
TEST(Coverage, AgreesWithLiteralDefinitions) {
  std::mt19937_64 rng(20261222);
  const uint32_t periods[] = {12, 24, 36, 60, 64, 72, 90, 120, 144, 210, 360};
  for (int round = 0; round < 400; ++round) {
    const uint32_t period = periods[rng() % std::size(periods)];
    std::vector<uint32_t> divisors;
    for (uint32_t d = 2; d <= period; ++d) {
      if (period % d == 0) divisors.push_back(d);
    }
    const bool admitted = round % 2 == 0;
    std::vector<ResidueClass> classes;
    if (admitted) {
      // Distinct increasing moduli, the largest the period itself.
      for (const uint32_t d : divisors) {
        if (d == period || rng() % 3 != 0) classes.push_back({d, rng() % d});
      }
    } else {
      const size_t k = 1 + rng() % 12;
      for (size_t i = 0; i < k; ++i) {
        const uint32_t d = rng() % 10 == 0 ? 1 : divisors[rng() % divisors.size()];
        classes.push_back({d, rng() % d});
        if (rng() % 4 == 0) classes.push_back(classes[rng() % classes.size()]);  // a copy
      }
    }
    u128 l = 1;
    for (const ResidueClass& c : classes) l = l / gcd_u128(l, c.modulus) * c.modulus;
    SCOPED_TRACE("round " + std::to_string(round));
    expect_coverage_literal(classes, l, 1 + rng() % 12, admitted);
  }
}

// Greedy covers: each class takes the residue that covers most of what is left, so
// covers are common and the subfamily is exercised.
TEST(Coverage, GreedyCoversAgreeWithLiteralDefinitions) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 200; ++round) {
    const uint32_t period = std::array<uint32_t, 4>{12, 24, 48, 120}[rng() % 4];
    std::vector<uint32_t> moduli;
    for (uint32_t d = 2; d <= period; ++d) {
      if (period % d == 0 && rng() % 4 != 0) moduli.push_back(d);
    }
    const std::vector<ResidueClass> classes =
        oracle::greedy_family(moduli, period, std::nullopt,
                              [&](std::span<const uint32_t> best) { return rng() % best.size(); });
    if (classes.empty()) continue;
    u128 l = 1;
    for (const ResidueClass& c : classes) l = l / gcd_u128(l, c.modulus) * c.modulus;
    SCOPED_TRACE("round " + std::to_string(round));
    expect_coverage_literal(classes, l, 10, true);
  }
}

// Copies push a multiplicity past 16 bits; it is still counted exactly, and copies are

// The subfamily of families where a class dropped early leaves a later class the only one
// on a residue: that class is decided after the drop and kept. The first row is the one
// where deciding a class at the same rank as the last decided one (not after it) loses
// residue 2: `2 4` would be left.
TEST(Coverage, SubfamilyKeepsWhatADropLeavesAlone) {
  struct Row {
    std::vector<ResidueClass> classes;
    std::vector<uint64_t> irredundant;
  };
  const Row rows[] = {
      {{{2, 0}, {4, 0}, {4, 2}, {2, 1}}, {2, 3, 4}},
      {{{2, 0}, {4, 0}, {4, 2}, {4, 1}, {4, 3}}, {2, 3, 4, 5}},
      {{{2, 1}, {2, 0}, {4, 0}, {4, 2}}, {1, 3, 4}},
  };
  for (const Row& row : rows) {
    const Coverage c = analyse_coverage(row.classes, 4, 10);
    EXPECT_EQ(c.irredundant, row.irredundant);
  }
}

// contained in each other and never essential.
TEST(Coverage, MultiplicityAbove65535IsExact) {
  std::vector<ResidueClass> classes(70000, ResidueClass{2, 0});
  classes.push_back({2, 1});
  classes.push_back({4, 1});
  const Coverage c = analyse_coverage(classes, 4, 10);
  std::vector<uint64_t> want(70001, 0);
  want[1] = 1;  // residue 3
  want[2] = 1;  // residue 1
  want[70000] = 2;
  EXPECT_EQ(c.multiplicity, want);
  EXPECT_EQ(c.classes[0].contained_in, 2u);
  EXPECT_EQ(c.classes[1].contained_in, 1u);
  EXPECT_EQ(c.classes[69999].contained_in, 1u);
  EXPECT_EQ(c.classes[70000].private_count, 1u);  // 1 (mod 2) alone covers 3
  EXPECT_EQ(c.classes[70001].contained_in, 70001u);
  EXPECT_EQ(c.classes[70001].private_count, 0u);
  // Every copy but the last is dropped; then 1 (mod 4) is inessential and goes too.
  EXPECT_EQ(c.irredundant, (std::vector<uint64_t>{70000, 70001}));
}

// The subclass that holds a class's private residues is canonical: its residue is the
// witness reduced modulo the subclass's modulus (13 for 1 (mod 4) is 1 (mod 12)).
TEST(Coverage, ShrinkSubclassIsCanonical) {
  const ResidueClass f[] = {{2, 0}, {3, 2}, {4, 1}, {5, 1}, {6, 3}, {12, 7}, {24, 11}, {48, 12}};
  const Coverage c = analyse_coverage(f, 240, 10);
  struct Row {
    size_t index;
    u128 witness, residue, modulus;
  };
  for (const Row& row : {Row{1, 23, 23, 24}, Row{2, 13, 1, 12}, Row{4, 3, 3, 12}}) {
    SCOPED_TRACE("class " + std::to_string(row.index + 1));
    const ClassCoverage& k = c.classes[row.index];
    EXPECT_TRUE(k.shrinkable);
    EXPECT_EQ(k.witness, row.witness);
    EXPECT_EQ(k.shrink_residue, row.residue);
    EXPECT_EQ(k.shrink_modulus, row.modulus);
  }
}

TEST(Coverage, HolePeriodOfKnownSets) {
  // 1 (mod 2) and 2 (mod 4) leave 0 (mod 4) uncovered over the period 4.
  const ResidueClass a[] = {{2, 1}, {4, 2}};
  Coverage c = analyse_coverage(a, 4, 10);
  EXPECT_EQ(c.hole_period, 4u);
  EXPECT_EQ(c.hole_classes, (std::vector<u128>{0}));
  // 0 (mod 3) and 0 (mod 4) over the period 12 leave 1, 2, 5, 7, 10, 11: period 12.
  const ResidueClass b[] = {{3, 0}, {4, 0}};
  c = analyse_coverage(b, 12, 3);
  EXPECT_EQ(c.hole_period, 12u);
  EXPECT_EQ(c.hole_class_count, 6u);
  EXPECT_EQ(c.hole_classes, (std::vector<u128>{1, 2, 5}));
  // 0 (mod 2) and 0 (mod 6), 2 (mod 6) leave the odd residues: period 2.
  const ResidueClass e[] = {{2, 0}, {6, 0}, {6, 2}};
  c = analyse_coverage(e, 6, 10);
  EXPECT_EQ(c.hole_period, 2u);
  EXPECT_EQ(c.hole_classes, (std::vector<u128>{1}));
}

}  // namespace
}  // namespace amberlode

// The coverage analysis against the literal definitions, on random families: admitted
// ones (distinct increasing moduli, as the differential sweep tests make them) and ones
// that break the rules the report sees through (repeated and unordered moduli, modulus 1).
// Multiplicity by direct counting, holes and their period by testing every divisor,
// witnesses and spreads from each class's own residues, containment residue by residue,
// and the subfamily by repeated checks with the command's own sweep.
#include "verify/coverage.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "verify/admission.h"
#include "verify/sweep/sweep.h"

namespace amberlode {
namespace {

struct Literal {
  std::vector<uint64_t> mult;  // per residue
};

uint64_t count_at(std::span<const ResidueClass> classes, u128 r) {
  uint64_t m = 0;
  for (const ResidueClass& c : classes) m += r % c.modulus == c.residue;
  return m;
}

// The subfamily by the person's rule: check, drop the first inessential class, repeat.
std::vector<uint64_t> by_repeated_checks(std::span<const ResidueClass> classes, u128 period,
                                         bool admitted) {
  std::vector<uint64_t> kept(classes.size());
  std::iota(kept.begin(), kept.end(), uint64_t{1});
  for (;;) {
    std::vector<ResidueClass> family;
    for (const uint64_t n : kept) family.push_back(classes[n - 1]);
    size_t drop = family.size();
    if (admitted) {
      // The command's sweep over the family's own period.
      u128 l = 1;
      for (const ResidueClass& c : family) l = l / gcd_u128(l, c.modulus) * c.modulus;
      const SweepResult s = sweep_residues(family, l);
      EXPECT_NE(s.kind, SweepResult::Kind::uncovered);
      if (s.kind == SweepResult::Kind::not_essential) drop = s.class_index;
    } else {
      for (size_t j = 0; j < family.size() && drop == family.size(); ++j) {
        bool essential = false;
        for (u128 r = 0; r < period && !essential; ++r) {
          essential = r % family[j].modulus == family[j].residue && count_at(family, r) == 1;
        }
        if (!essential) drop = j;
      }
    }
    if (drop == family.size()) return kept;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

void expect_literal(std::span<const ResidueClass> classes, u128 period, size_t cap, bool admitted) {
  const Coverage c = analyse_coverage(classes, period, cap);
  const auto p = static_cast<uint32_t>(period);
  std::vector<uint64_t> mult(p);
  std::vector<uint64_t> hist;
  std::vector<u128> holes;
  for (uint32_t r = 0; r < p; ++r) {
    mult[r] = count_at(classes, r);
    if (hist.size() <= mult[r]) hist.resize(mult[r] + 1, 0);
    ++hist[mult[r]];
    if (mult[r] == 0 && holes.size() < cap) holes.push_back(r);
  }
  EXPECT_EQ(c.multiplicity, hist);
  EXPECT_EQ(c.uncovered_count, hist[0]);
  EXPECT_EQ(c.first_holes, holes);

  // The least divisor d of the period that maps the holes to holes.
  uint32_t d = 1;
  while (p % d != 0 || [&] {
    for (uint32_t r = 0; r < p; ++r) {
      if ((mult[r] == 0) != (mult[(r + d) % p] == 0)) return true;
    }
    return false;
  }()) {
    ++d;
  }
  EXPECT_EQ(c.hole_period, hist[0] == 0 ? 1 : d);
  if (hist[0] > 0) {
    std::vector<u128> classes_of_holes;
    uint64_t count = 0;
    for (uint32_t r = 0; r < d; ++r) {
      if (mult[r] != 0) continue;
      ++count;
      if (classes_of_holes.size() < cap) classes_of_holes.push_back(r);
    }
    EXPECT_EQ(c.hole_class_count, count);
    EXPECT_EQ(c.hole_classes, classes_of_holes);
  }

  ASSERT_EQ(c.classes.size(), classes.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    const ResidueClass& k = classes[i];
    const ClassReport& got = c.classes[i];
    uint64_t alone = 0;
    u128 witness = 0;
    u128 g = period;
    for (u128 r = k.residue; r < period; r += k.modulus) {
      if (mult[static_cast<size_t>(r)] != 1) continue;
      if (alone == 0) witness = r;
      g = gcd_u128(g, r - witness);
      ++alone;
    }
    SCOPED_TRACE("class " + std::to_string(i + 1));
    EXPECT_EQ(got.private_count, alone);
    EXPECT_EQ(got.has_witness, alone > 0);
    if (alone > 0) {
      EXPECT_EQ(got.witness, witness);
      EXPECT_EQ(got.shrink_residue, witness);
      EXPECT_EQ(got.shrink_modulus, g);
      EXPECT_EQ(got.shrinkable, g != k.modulus);
    } else {
      EXPECT_FALSE(got.shrinkable);
    }
    // The first other class in file order holding every residue of this one.
    uint64_t in = 0;
    for (size_t j = 0; j < classes.size() && in == 0; ++j) {
      if (j == i) continue;
      bool all = true;
      for (u128 r = k.residue; r < period && all; r += k.modulus) {
        all = r % classes[j].modulus == classes[j].residue;
      }
      if (all) in = j + 1;
    }
    EXPECT_EQ(got.contained_in, in);
  }
  if (hist[0] == 0) {
    EXPECT_EQ(c.irredundant, by_repeated_checks(classes, period, admitted));
  } else {
    EXPECT_TRUE(c.irredundant.empty());
  }
}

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
    expect_literal(classes, l, 1 + rng() % 12, admitted);
  }
}

// Greedy covers: each class takes the residue that covers most of what is left, so
// covers are common and the subfamily is exercised.
TEST(Coverage, GreedyCoversAgreeWithLiteralDefinitions) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 200; ++round) {
    const uint32_t period = std::array<uint32_t, 4>{12, 24, 48, 120}[rng() % 4];
    std::vector<uint8_t> covered(period, 0);
    std::vector<ResidueClass> classes;
    for (uint32_t d = 2; d <= period; ++d) {
      if (period % d != 0 || rng() % 4 == 0) continue;
      uint32_t best = static_cast<uint32_t>(rng() % d);
      uint32_t most = 0;
      for (uint32_t a = 0; a < d; ++a) {
        uint32_t n = 0;
        for (uint32_t r = a; r < period; r += d) n += covered[r] == 0;
        if (n > most) most = n, best = a;
      }
      for (uint32_t r = best; r < period; r += d) covered[r] = 1;
      classes.push_back({d, best});
    }
    if (classes.empty()) continue;
    u128 l = 1;
    for (const ResidueClass& c : classes) l = l / gcd_u128(l, c.modulus) * c.modulus;
    SCOPED_TRACE("round " + std::to_string(round));
    expect_literal(classes, l, 10, true);
  }
}

// Copies push a multiplicity past 16 bits; it is still counted exactly, and copies are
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

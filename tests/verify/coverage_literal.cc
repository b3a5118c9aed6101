// The coverage analysis against the literal definitions; see coverage_literal.h.
#include "verify/coverage_literal.h"

#include <gtest/gtest.h>

#include <numeric>

#include "base/arith.h"
#include "verify/admission.h"
#include "verify/coverage.h"
#include "verify/sweep/sweep.h"

namespace amberlode {

namespace {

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
    family.reserve(kept.size());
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

}  // namespace

void expect_coverage_literal(std::span<const ResidueClass> classes, u128 period, size_t cap,
                             bool admitted) {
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
    const ClassCoverage& got = c.classes[i];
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
      EXPECT_EQ(got.shrink_residue, witness % g);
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

}  // namespace amberlode

// The coverage analysis against the literal definitions; see coverage_literal.h.
#include "verify/coverage_literal.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "base/arith.h"
#include "oracle/literal_coverage.h"
#include "verify/coverage.h"
#include "verify/sweep/sweep.h"

namespace amberlode {

namespace {

// The subfamily by the person's rule with the command's own sweep: check, drop the first
// inessential class, repeat.
std::vector<uint64_t> by_the_command(std::span<const ResidueClass> classes) {
  std::vector<uint64_t> kept(classes.size());
  std::iota(kept.begin(), kept.end(), uint64_t{1});
  for (;;) {
    std::vector<ResidueClass> family;
    family.reserve(kept.size());
    for (const uint64_t n : kept) family.push_back(classes[n - 1]);
    // The sweep over the family's own period.
    u128 l = 1;
    for (const ResidueClass& c : family) l = l / gcd_u128(l, c.modulus) * c.modulus;
    const SweepResult s = sweep_residues(family, l);
    EXPECT_NE(s.kind, SweepResult::Kind::uncovered);
    if (s.kind != SweepResult::Kind::not_essential) return kept;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(s.class_index));
  }
}

}  // namespace

void expect_coverage_literal(std::span<const ResidueClass> classes, u128 period, size_t cap,
                             bool admitted) {
  const Coverage c = analyse_coverage(classes, period, cap);
  const oracle::LiteralCoverage want = oracle::literal_coverage(classes, period, cap);
  EXPECT_EQ(c.multiplicity, want.multiplicity);
  EXPECT_EQ(c.uncovered_count, want.uncovered_count);
  EXPECT_EQ(c.first_holes, want.first_holes);
  EXPECT_EQ(c.hole_period, want.hole_period);
  if (want.uncovered_count > 0) {
    EXPECT_EQ(c.hole_class_count, want.hole_class_count);
    EXPECT_EQ(c.hole_classes, want.hole_classes);
  }

  ASSERT_EQ(c.classes.size(), classes.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    const ClassCoverage& got = c.classes[i];
    const oracle::LiteralClass& k = want.classes[i];
    SCOPED_TRACE("class " + std::to_string(i + 1));
    EXPECT_EQ(got.private_count, k.private_count);
    EXPECT_EQ(got.has_witness, k.private_count > 0);
    if (k.private_count > 0) {
      EXPECT_EQ(got.witness, k.witness);
      EXPECT_EQ(got.shrink_residue, k.witness % k.spread);
      EXPECT_EQ(got.shrink_modulus, k.spread);
      EXPECT_EQ(got.shrinkable, k.spread != classes[i].modulus);
    } else {
      EXPECT_FALSE(got.shrinkable);
    }
    EXPECT_EQ(got.contained_in, k.contained_in);
  }
  EXPECT_EQ(c.irredundant, want.irredundant);
  if (admitted && want.uncovered_count == 0) {
    EXPECT_EQ(want.irredundant, by_the_command(classes));
  }
}

}  // namespace amberlode

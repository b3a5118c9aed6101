// The counting split beyond the marking analysis's 10^8: against a marking of the whole
// period in chunks (near 5 * 10^8, a smaller one under AddressSanitizer), and the
// report of a family whose period only a library caller's limit admits.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "oracle/chunked_marking.h"
#include "support/sanitizers.h"
#include "verify/count/analysis.h"

namespace amberlode {
namespace {

TEST(CountBeyondLimit, AgreesWithChunkedMarking) {
  // 2^5 3^2 5 7 11 13 17 19; under AddressSanitizer 2^3 3^2 5 7 11 13 17 19, just above
  // 10^8. (The same test at 2^4 3^2 5^2 7 11 13 17 19, above 10^9, takes 7 s a round.)
  const uint64_t period = testing::UNDER_ASAN ? 116396280 : 465585120;
  std::vector<uint64_t> divisors;
  for (uint64_t d = 2; d * d <= period; ++d) {
    if (period % d != 0) continue;
    divisors.push_back(d);
    divisors.push_back(period / d);
  }
  std::sort(divisors.begin(), divisors.end());
  std::mt19937_64 rng(1163962800);
  {
    // A few small moduli and many large ones: most residues are covered, some twice or
    // more, and the large classes have residues of their own.
    std::vector<ResidueClass> classes = {{2, rng() % 2}, {3, rng() % 3}, {5, rng() % 5}};
    for (int i = 0; i < 40; ++i) {
      const uint64_t d = divisors[divisors.size() / 2 + rng() % (divisors.size() / 2)];
      classes.push_back({d, rng() % d});
    }
    classes.push_back({period, rng() % period});
    const oracle::Chunked want = oracle::mark_in_chunks(classes, period);
    WorkBudget budget{uint64_t{1} << 32};
    const std::optional<Coverage> got = count_coverage(
        classes, period, 10, {.coverage = true, .classes = true, .subfamily = false}, &budget);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->multiplicity, want.multiplicity);
    EXPECT_EQ(got->uncovered_count, want.multiplicity[0]);
    EXPECT_EQ(got->first_holes, want.first_holes);
    ASSERT_EQ(got->classes.size(), classes.size());
    for (size_t j = 0; j < classes.size(); ++j) {
      SCOPED_TRACE("class " + std::to_string(j + 1));
      const ClassCoverage& c = got->classes[j];
      EXPECT_EQ(c.private_count, want.own[j]);
      if (want.own[j] == 0) continue;
      EXPECT_EQ(c.witness, want.witness[j]);
      const uint64_t spread =
          std::gcd(want.spread[j], period / static_cast<uint64_t>(classes[j].modulus));
      EXPECT_EQ(c.shrink_modulus, classes[j].modulus * spread);
    }
  }
}

// Erdős's cover scaled into its own last class again and again: a minimal cover of period
// 12^17, about 2.2 * 10^18, every class its own.
TEST(CountBeyondLimit, ReportsATowerOfErdosCover) {
  const std::vector<ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  std::vector<ResidueClass> tower = erdos;
  for (int level = 2; level <= 17; ++level) {
    const ResidueClass last = tower.back();
    tower.pop_back();
    for (const ResidueClass& c : erdos) {
      tower.push_back({last.modulus * c.modulus, last.residue + last.modulus * c.residue});
    }
  }
  ReportOptions options;
  options.period_limit = UINT64_MAX;
  const Report r = report_classes(tower.back().modulus, tower, options);
  EXPECT_EQ(r.verdict.kind, Verdict::Kind::pass);
  ASSERT_EQ(r.analysis, Analysis::analysed);
  EXPECT_NE(r.analysis, Analysis::too_costly);
  EXPECT_TRUE(r.covers);
  EXPECT_EQ(r.uncovered_count, 0u);
  EXPECT_EQ(r.irredundant.size(), tower.size());
  EXPECT_TRUE(r.inessential.empty());
  // Without the last class exactly that class is uncovered, in one hole class.
  std::vector<ResidueClass> holed = tower;
  holed.pop_back();
  const Report h = report_classes(tower.back().modulus, holed, options);
  ASSERT_EQ(h.analysis, Analysis::analysed);
  EXPECT_EQ(h.uncovered_count, 1u);
  EXPECT_EQ(h.hole_period, tower.back().modulus);
  EXPECT_EQ(h.first_holes, (std::vector<u128>{tower.back().residue}));
  // With no budget left for the split, the report is too costly and the verdict stands.
  options.work_budget = 1;
  const Report c = report_classes(tower.back().modulus, holed, options);
  EXPECT_NE(c.analysis, Analysis::analysed);
  EXPECT_EQ(c.analysis, Analysis::too_costly);
}

}  // namespace
}  // namespace amberlode

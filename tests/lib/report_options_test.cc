// The report's options as a library call: the figures asked for, the period limit and
// the work budget, and what the report does past them.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <vector>

namespace amberlode {
namespace {

const std::vector<ResidueClass> ERDOS = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};

TEST(ReportOptions, ComputesOnlyTheFiguresAskedFor) {
  ReportOptions coverage;
  coverage.figures = Figures::coverage;
  const Report c = report_classes(12, ERDOS, coverage);
  ASSERT_EQ(c.analysis, Analysis::analysed);
  EXPECT_EQ(c.multiplicity, (std::vector<uint64_t>{0, 8, 4}));
  EXPECT_TRUE(c.classes.empty());
  EXPECT_TRUE(c.irredundant.empty());

  ReportOptions classes;
  classes.figures = Figures::classes;
  const Report k = report_classes(12, ERDOS, classes);
  ASSERT_EQ(k.analysis, Analysis::analysed);
  EXPECT_TRUE(k.multiplicity.empty());
  ASSERT_EQ(k.classes.size(), 5u);
  EXPECT_EQ(k.classes[4].witness, 7u);
  EXPECT_TRUE(k.irredundant.empty());

  const Report all = report_classes(12, ERDOS);
  EXPECT_EQ(all.irredundant, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(all.classes.size(), 5u);
}

// Above the limit the report gives the check's refusal and no analysis; under a larger
// limit the verdict and the analysis both follow it.
TEST(ReportOptions, FollowsThePeriodLimit) {
  const std::vector<ResidueClass> classes = {{2, 0}, {1000000007, 1}};
  const Report refused = report_classes(1000000007, classes);
  EXPECT_EQ(refused.verdict.rule, Verdict::Rule::period_too_large);
  EXPECT_NE(refused.analysis, Analysis::analysed);
  ReportOptions wide;
  wide.period_limit = UINT64_MAX;
  const Report r = report_classes(1000000007, classes, wide);
  EXPECT_EQ(r.verdict.rule, Verdict::Rule::uncovered);
  EXPECT_EQ(r.verdict.residue, 3u);
  ASSERT_EQ(r.analysis, Analysis::analysed);
  EXPECT_EQ(r.period, u128{2000000014});
  EXPECT_EQ(r.uncovered_count, 1000000006u);
  EXPECT_EQ(r.first_holes.front(), 3u);
  EXPECT_EQ(r.hole_period, u128{2000000014});
}

// Copies of every divisor of 99459360 (moduli not increasing, read through): analysed by
// the split within the default budget, the rule breaks listed.
TEST(ReportOptions, RepeatedModuliStayWithinTheBound) {
  constexpr uint64_t PERIOD = 99459360;
  std::vector<uint64_t> divisors;
  for (uint64_t d = 2; d <= PERIOD; ++d) {
    if (PERIOD % d == 0) divisors.push_back(d);
  }
  std::vector<ResidueClass> classes;
  for (size_t i = 0; i < 3 * divisors.size(); ++i) {
    classes.push_back({divisors[i % divisors.size()], 0});
  }
  const Report r = report_classes(PERIOD, classes);
  EXPECT_EQ(r.verdict.rule, Verdict::Rule::not_increasing);
  ASSERT_EQ(r.analysis, Analysis::analysed);
  EXPECT_EQ(r.uncovered_count, 18247680u);
  ASSERT_EQ(r.rule_breaks.size(), 1u);
  EXPECT_EQ(r.rule_breaks[0].rule, Verdict::Rule::not_increasing);
}

}  // namespace
}  // namespace amberlode

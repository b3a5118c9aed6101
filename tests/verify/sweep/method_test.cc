// Which method decides the heavy families of the benchmark (bench/candidates.h), and
// within what: the split alone, within its node and work budget, on every one that the
// marking pass does not end. A split that gave way on them would leave every verdict
// right and only the time wrong, so the method is held to its budget here rather than the
// clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "candidates.h"
#include "verify/sweep/split/split.h"
#include "verify/sweep/sweep.h"

namespace amberlode {

void PrintTo(const SweepResult& r, std::ostream* os);  // in sweep_test.cc

void PrintTo(SweepStats::Method m, std::ostream* os) {
  constexpr const char* NAMES[] = {"none", "literal", "marking", "split", "block"};
  *os << NAMES[static_cast<int>(m)];
}

namespace {

using Kind = SweepResult::Kind;
using Method = SweepStats::Method;

// One family a test, so that they are built side by side.
struct Heavy {
  const char* name;
  bench::Candidate (*make)();
  SweepResult want;
  Method method;
};

void PrintTo(const Heavy& h, std::ostream* os) { *os << h.name; }

class SweepMethod : public testing::TestWithParam<Heavy> {};

TEST_P(SweepMethod, HeavyFamilyIsDecidedWithinTheSplitsBudget) {
  const Heavy& h = GetParam();
  const bench::Candidate family = h.make();
  SweepStats stats;
  EXPECT_EQ(sweep_residues(family.classes, family.period, &stats), h.want);
  EXPECT_EQ(stats.method, h.method);
  if (h.method != Method::split) return;
  const SplitBudget budget = default_split_budget(family.period, family.classes.size());
  EXPECT_LE(stats.split_nodes, budget.nodes);
  // The coverage pass's budget, and the hole search's on top of it.
  EXPECT_LE(stats.split_work, budget.work + budget.search_work);
}

INSTANTIATE_TEST_SUITE_P(
    Heavy, SweepMethod,
    testing::Values(Heavy{"WORST", bench::worst, {Kind::not_essential, 0, 3}, Method::split},
                    Heavy{"LATE_FAIL",
                          bench::late_fail,
                          {Kind::uncovered, bench::WORST_PERIOD - 1, 0},
                          Method::split},
                    // The hole lies in the prefix that the marking pass covers.
                    Heavy{"EARLY_FAIL",
                          bench::early_fail,
                          {Kind::uncovered, bench::EARLY_HOLE, 0},
                          Method::marking},
                    Heavy{"BIG_PASS", bench::big_pass, {}, Method::split}),
    [](const testing::TestParamInfo<Heavy>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace amberlode

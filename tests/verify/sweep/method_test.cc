// Which method decides the heavy families of the benchmark (bench/candidates.h), and
// within what: the split alone, within its node and work budget, on every one that the
// marking pass does not end. A split that gave way on them would leave every verdict
// right and only the time wrong, so the method is held to its budget here rather than the
// clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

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

TEST(SweepMethod, HeavyFamiliesAreDecidedWithinTheSplitsBudget) {
  struct Case {
    bench::Candidate family;
    SweepResult want;
    Method method;
  };
  const Case cases[] = {
      {bench::worst(), {Kind::not_essential, 0, 3}, Method::split},
      {bench::late_fail(), {Kind::uncovered, bench::WORST_PERIOD - 1, 0}, Method::split},
      // The hole lies in the prefix that the marking pass covers.
      {bench::early_fail(), {Kind::uncovered, bench::EARLY_HOLE, 0}, Method::marking},
      {bench::big_pass(), {}, Method::split},
  };
  for (const Case& c : cases) {
    SweepStats stats;
    EXPECT_EQ(sweep_residues(c.family.classes, c.family.period, &stats), c.want) << c.family.name;
    EXPECT_EQ(stats.method, c.method) << c.family.name;
    if (c.method != Method::split) continue;
    const SplitBudget budget = default_split_budget(c.family.period, c.family.classes.size());
    EXPECT_LE(stats.split_nodes, budget.nodes) << c.family.name;
    // The coverage pass's budget, and the hole search's on top of it.
    EXPECT_LE(stats.split_work, budget.work + budget.search_work) << c.family.name;
  }
}

}  // namespace
}  // namespace amberlode

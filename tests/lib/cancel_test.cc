// The Cancel hook of the limits: a call stops at its first poll once the hook says so, with
// the cancelled answer, asks no more after that, and leaves later calls on the thread alone.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <vector>

namespace amberlode {
namespace {

struct Asks {
  int count = 0;
  int fire_at = 1;  // the ask that answers true; 0 for never
};

bool ask(void* context) {
  auto* asks = static_cast<Asks*>(context);
  return ++asks->count == asks->fire_at;
}

// Lenient families of many copies: admission polls every few thousand classes.
std::vector<ResidueClass> copies(size_t count) {
  std::vector<ResidueClass> family(count, ResidueClass{2, 0});
  family.push_back({2, 1});
  return family;
}

TEST(Cancel, StopsAReportAndAsksNoMore) {
  Asks asks;
  ReportOptions options;
  options.cancel = {ask, &asks};
  const Report r = report_classes(2, copies(20000), options);
  EXPECT_EQ(r.verdict.kind, Verdict::Kind::internal);
  EXPECT_EQ(r.verdict.reason, CANCELLED_REASON);
  EXPECT_EQ(r.analysis, Analysis::verdict_only);
  EXPECT_EQ(r.classes.size(), 0U);
  EXPECT_EQ(asks.count, 1);
}

TEST(Cancel, AHookThatNeverFiresChangesNothing) {
  Asks asks{0, 0};
  ReportOptions options;
  options.cancel = {ask, &asks};
  const std::vector<ResidueClass> family = copies(20000);
  const Report with = report_classes(2, family, options);
  const Report without = report_classes(2, family);
  EXPECT_GT(asks.count, 0);
  EXPECT_EQ(with.verdict.kind, without.verdict.kind);
  EXPECT_EQ(with.verdict.reason, without.verdict.reason);
  EXPECT_EQ(with.analysis, without.analysis);
  EXPECT_EQ(with.uncovered_count, without.uncovered_count);
}

TEST(Cancel, LaterCallsOnTheThreadAreNotStopped) {
  Asks asks;
  ReportOptions options;
  options.cancel = {ask, &asks};
  ASSERT_EQ(report_classes(2, copies(20000), options).verdict.reason, CANCELLED_REASON);
  const Report after = report_classes(2, copies(20000));
  EXPECT_EQ(after.analysis, Analysis::analysed);
  EXPECT_EQ(after.uncovered_count, 0U);
  const Verdict v = check_classes(2, std::vector<ResidueClass>{{2, 0}, {2, 1}});
  EXPECT_EQ(v.kind, Verdict::Kind::fail);  // repeated modulus: the check's own verdict
}

}  // namespace
}  // namespace amberlode

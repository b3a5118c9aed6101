// The report command's steps under a memory limit: each gives up with a value, never an
// exception; and when a picture shows nothing of the family.
#include "report/render.h"

#include <amberlode/check.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>

#include "report/status.h"
#include "support/sanitizers.h"

namespace amberlode {
namespace {

// Limits the address space of this process to what it maps now and `room` bytes more,
// within the hard limit it was given (raising that needs a privilege a test need not
// have). A limit that cannot be set ends the child with status 2 and says why, so the test
// fails rather than passing without one.
void leave_room(size_t room) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  const size_t now = pages * static_cast<size_t>(::sysconf(_SC_PAGE_SIZE));
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) {
    std::perror("getrlimit(RLIMIT_AS)");
    _exit(2);
  }
  const rlim_t want = static_cast<rlim_t>(now + room);
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? want : std::min(want, limit.rlim_max);
  if (::setrlimit(RLIMIT_AS, &limit) != 0) {
    std::perror("setrlimit(RLIMIT_AS)");
    _exit(2);
  }
}

// A report whose text and JSON are far larger than the room left: ten million holes.
Report many_holes() {
  Report r = report_text("20 1 2 0");
  r.first_holes.assign(10000000, 12345678);
  r.hole_classes = r.first_holes;
  return r;
}

// Each writer in a child whose address space leaves 32 MiB: exit 0 when it gave up
// with a value, 1 when it still produced its text.
void render_with_little_room(bool json) {
  const Report r = many_holes();
  leave_room(size_t{32} << 20);
  const std::optional<std::string> text = render_document(r, json, 1);
  _exit(text ? 1 : 0);
}

TEST(RenderDeathTest, WritersGiveUpWhenMemoryRunsOut) {
  if (testing::UNDER_ASAN) GTEST_SKIP() << "AddressSanitizer ends the process on a failed new";
  EXPECT_EXIT(render_with_little_room(false), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(render_with_little_room(true), ::testing::ExitedWithCode(0), "");
}

// A million classes need far more than 32 MiB for their figures alone, whatever the
// method: the report comes back unanalysed (out of memory, or too costly), its verdict
// standing.
void analyse_with_little_room() {
  std::string text = "2 1000000\n";
  for (int i = 0; i < 1000000; ++i) text += i % 2 == 0 ? "2 0\n" : "2 1\n";
  leave_room(size_t{32} << 20);
  const std::optional<CheckedFamily> family = make_family(text, Limits{});
  const std::optional<Report> r = family ? make_report(*family, ReportOptions()) : std::nullopt;
  _exit(r && (r->analysis == Analysis::out_of_memory || r->analysis == Analysis::too_costly) &&
                r->verdict.rule == Verdict::Rule::not_increasing
            ? 0
            : 1);
}

TEST(RenderDeathTest, AnalysisMarksRunningOutOfMemory) {
  if (testing::UNDER_ASAN) GTEST_SKIP() << "AddressSanitizer ends the process on a failed new";
  EXPECT_EXIT(analyse_with_little_room(), ::testing::ExitedWithCode(0), "");
}

// Memory that runs out while the certificate is made, whether the library says so or
// throws, gives no certificate: the command ends as out of memory (101), not as a verdict
// without one (5). Any other status is the library's to give.
TEST(Render, CertificateOutOfMemoryGivesNone) {
  const std::optional<CheckedFamily> family = make_family("12 5 2 0 3 0 4 1 6 5 12 7", Limits{});
  ASSERT_TRUE(family);
  const CertificateMaker said = [](const CheckedFamily&, const CertificateOptions&) {
    Certificate c;
    c.status = Certificate::Status::out_of_memory;
    c.reason = "out of memory";
    return c;
  };
  const CertificateMaker thrown = [](const CheckedFamily&,
                                     const CertificateOptions&) -> Certificate {
    throw std::bad_alloc();
  };
  EXPECT_FALSE(make_certificate(*family, {}, said));
  EXPECT_FALSE(make_certificate(*family, {}, thrown));
  const std::optional<Certificate> made = make_certificate(*family, {});
  ASSERT_TRUE(made);
  EXPECT_EQ(made->status, Certificate::Status::produced);
  const CertificateMaker refused = [](const CheckedFamily&, const CertificateOptions&) {
    Certificate c;
    c.status = Certificate::Status::no_certificate;
    return c;
  };
  ASSERT_TRUE(make_certificate(*family, {}, refused));
  EXPECT_EQ(make_certificate(*family, {}, refused)->status, Certificate::Status::no_certificate);
}

TEST(Render, WithRoomEachStepGivesTheLibrarysText) {
  const Report want = report_text("12 5 2 0 3 0 4 1 6 5 12 7");
  const std::optional<CheckedFamily> family = make_family("12 5 2 0 3 0 4 1 6 5 12 7", Limits{});
  ASSERT_TRUE(family);
  const std::optional<Report> got = make_report(*family, ReportOptions());
  ASSERT_TRUE(got);
  EXPECT_EQ(render_document(*got, false, 0), report_summary(want));
  EXPECT_EQ(render_document(*got, true, 0), report_json(want, 0));
  EXPECT_EQ(render_picture(*got), report_svg(want));
}

TEST(Render, NotUtf8ReportCarriesTheLoadersReason) {
  const std::optional<CheckedFamily> family =
      make_not_utf8_family("cannot read x.txt: stream did not contain valid UTF-8", {});
  ASSERT_TRUE(family);
  const std::optional<Report> r = make_report(*family, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->verdict.rule, Verdict::Rule::not_utf8);
  EXPECT_EQ(verdict_line(r->verdict),
            "FAIL: cannot read x.txt: stream did not contain valid UTF-8\n");
  EXPECT_EQ(r->analysis, Analysis::verdict_only);
}

// The picture shows the family up to the limit: by the analysed period, or by the period
// of a verdict alone (a family too costly to analyse).
TEST(PictureDrawn, UpToThePeriodLimit) {
  struct Case {
    bool analysed;
    u128 period;
    u128 verdict_period;
    bool drawn;
  };
  const Case cases[] = {
      {true, 12, 12, true},
      {true, PICTURE_PERIOD_LIMIT, 0, true},
      {true, PICTURE_PERIOD_LIMIT + 1, 0, false},
      {false, 0, PICTURE_PERIOD_LIMIT + 1, false},
      {false, 0, 0, true},  // the verdict alone, e.g. a malformed file
      {false, 0, PICTURE_PERIOD_LIMIT, true},
  };
  for (const Case& c : cases) {
    Report r;
    r.analysis = c.analysed ? Analysis::analysed : Analysis::verdict_only;
    r.period = c.period;
    r.verdict.period = c.verdict_period;
    EXPECT_EQ(picture_drawn(r), c.drawn)
        << to_decimal(c.period) << " " << to_decimal(c.verdict_period);
  }
}

}  // namespace
}  // namespace amberlode

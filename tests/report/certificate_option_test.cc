// End to end: amberlode-report --certificate through the built binary. The report is
// printed as without the option; the certificate file holds the library's bytes, and a
// verdict without a certificate, or a file that cannot be written, is one line on
// standard error with its own exit status.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/launcher.h"

namespace amberlode::testing {
namespace {

const std::string ERDOS = "12 5\n2 0\n3 0\n4 1\n6 5\n12 7\n";
const std::string WITHOUT_7 = "12 4\n2 0\n3 0\n4 1\n6 5\n";
const std::string NOT_MINIMAL = "12 6\n2 0\n3 0\n4 1\n6 5\n8 1\n12 7\n";
const std::string REPEATED = "12 2\n2 0\n2 1\n";
// Erdős's covering and 0 (mod 100000007): a period above the command's own limit.
const std::string BEYOND = "100000007 6\n2 0\n3 0\n4 1\n6 5\n12 7\n100000007 0\n";

// Erdős's covering proved with nodes of period at most 3, and as one node.
const std::string LEAF3 =
    "covcert 1 5 12\nPASS\nW 2 3 1 11 7\nD 1 0\nD 3 0 3 1 3 2\nS 2 0 0 1 ; 2 0 3 0 4 1 6 5 12 7\n";
const std::string DIRECT = "covcert 1 5 12\nPASS\nW 2 3 1 11 7\nD 2 0 3 0 4 1 6 5 12 7\n";

const std::string NO_CERTIFICATE =
    "amberlode-report: no certificate: a certificate states a pass, a hole or an inessential "
    "class, not this verdict\n";

CertificateOptions leaf(uint64_t bound) {
  CertificateOptions o;
  o.leaf_bound = bound;
  return o;
}

// A pass, a hole and an inessential class: the report as usual, the verdict's status, and
// the certificate the library makes under the same options, byte for byte.
TEST(CertificateOption, WritesTheCertificateBesideTheReport) {
  ScratchDir dir;
  struct Case {
    std::vector<std::string> args;
    const std::string& text;
    CertificateOptions options;
    int status;
  };
  const Case cases[] = {
      {{"--certificate", "c.cert", "--leaf", "3", "f.txt"}, ERDOS, leaf(3), 0},
      {{"f.txt", "--certificate=c.cert"}, ERDOS, {}, 0},
      {{"--json", "--leaf=1", "--certificate", "c.cert", "f.txt"}, ERDOS, leaf(1), 0},
      {{"--certificate", "c.cert", "f.txt"}, WITHOUT_7, {}, 1},
      {{"--certificate", "c.cert", "--leaf", "2", "f.txt"}, NOT_MINIMAL, leaf(2), 1},
      {{"--json", "--certificate", "c.cert", "f.txt"}, NOT_MINIMAL, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " with " + c.args.front() + " ... " + c.args.back());
    dir.write("f.txt", c.text);
    const bool json = c.args.front() == "--json";
    const Report report = report_text(c.text);
    const Certificate want = certificate_text(c.text, c.options);
    ASSERT_EQ(want.status, Certificate::Status::produced) << want.reason;
    const Outcome got = run_report(dir, c.args);
    EXPECT_EQ(got.out, json ? report_json(report, c.status) : report_summary(report));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(dir.read("c.cert"), want.text);
  }
  // The worked example of the format, and the same family as a single node.
  dir.write("f.txt", ERDOS);
  run_report(dir, {"--certificate", "c.cert", "--leaf", "3", "f.txt"});
  EXPECT_EQ(dir.read("c.cert"), LEAF3);
  run_report(dir, {"--certificate", "c.cert", "--leaf", "12", "f.txt"});
  EXPECT_EQ(dir.read("c.cert"), DIRECT);
  run_report(dir, {"--certificate", "c.cert", "--leaf", "11", "f.txt"});
  EXPECT_NE(dir.read("c.cert"), DIRECT);
  dir.write("f.txt", WITHOUT_7);
  run_report(dir, {"--certificate", "c.cert", "f.txt"});
  EXPECT_EQ(dir.read("c.cert"), "covcert 1 4 12\nHOLE 7\n");
}

// The certificate is made under the report's period limit and work budget.
TEST(CertificateOption, UsesTheReportsLimits) {
  ScratchDir dir;
  dir.write("beyond.txt", BEYOND);
  dir.write("erdos.txt", ERDOS);
  CertificateOptions raised;
  raised.period_limit = 2000000000;
  const Certificate want = certificate_text(BEYOND, raised);
  ASSERT_EQ(want.status, Certificate::Status::produced) << want.reason;
  ReportOptions report_raised;
  report_raised.period_limit = raised.period_limit;
  Outcome got =
      run_report(dir, {"--period-limit=2000000000", "--certificate", "c.cert", "beyond.txt"});
  EXPECT_EQ(got.out, report_summary(report_text(BEYOND, report_raised)));
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(dir.read("c.cert"), want.text);

  // Under the command's own limit the same family is refused, and has no certificate.
  got = run_report(dir, {"--certificate", "none.cert", "beyond.txt"});
  EXPECT_EQ(got.out, report_summary(report_text(BEYOND)));
  EXPECT_EQ(got.err, NO_CERTIFICATE);
  EXPECT_EQ(got.status, 5);
  EXPECT_EQ(dir.read("none.cert"), std::nullopt);

  // A period up to 100000000 is decided whatever the budget, but the certificate's own
  // work is bounded by it: with none allowed there is none, and the library says why.
  CertificateOptions no_work;
  no_work.work_budget = 0;
  const Certificate refused = certificate_text(ERDOS, no_work);
  ASSERT_EQ(refused.status, Certificate::Status::too_costly);
  ReportOptions report_no_work;
  report_no_work.work_budget = 0;
  got = run_report(dir, {"--work-budget=0", "--certificate", "none.cert", "erdos.txt"});
  EXPECT_EQ(got.out, report_summary(report_text(ERDOS, report_no_work)));
  EXPECT_EQ(got.err, "amberlode-report: no certificate: " + refused.reason + "\n");
  EXPECT_EQ(got.status, 5);
  EXPECT_EQ(dir.read("none.cert"), std::nullopt);
}

// The admission rules have no certificate: the report is printed, one line says so, the
// status is 5 and the file is left as it was. A file that cannot be read at all has the
// command's FAIL line alone.
TEST(CertificateOption, NoCertificateForAnAdmissionRule) {
  ScratchDir dir;
  dir.write("repeated.txt", REPEATED);
  dir.write("empty.txt", "12 0\n");
  dir.write("bad.txt", "12 1 2 0 \xFF");
  dir.write("old.cert", "kept\n");
  for (const char* file : {"repeated.txt", "empty.txt"}) {
    SCOPED_TRACE(file);
    const Report report = report_text(*dir.read(file));
    const Outcome got = run_report(dir, {"--certificate", "old.cert", file});
    EXPECT_EQ(got.out, report_summary(report));
    EXPECT_EQ(got.err, NO_CERTIFICATE);
    EXPECT_EQ(got.status, 5);
    EXPECT_EQ(dir.read("old.cert"), "kept\n");
  }
  // Not UTF-8 is a verdict, whose JSON document is printed; it has no certificate either.
  Outcome got = run_report(dir, {"--json", "--certificate", "c.cert", "bad.txt"});
  EXPECT_NE(got.out.find("\"rule\": \"not_utf8\""), std::string::npos) << got.out;
  EXPECT_EQ(got.err, NO_CERTIFICATE);
  EXPECT_EQ(got.status, 5);
  got = run_report(dir, {"--certificate", "c.cert", "bad.txt"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: cannot read bad.txt: stream did not contain valid UTF-8\n");
  EXPECT_EQ(got.status, 1);
  got = run_report(dir, {"--certificate", "c.cert", "missing.txt"});
  EXPECT_EQ(got.err, "FAIL: cannot read missing.txt: No such file or directory (os error 2)\n");
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(dir.read("c.cert"), std::nullopt);
}

// A certificate that cannot be written is told as a picture is, with status 3; when more
// than one output falls short, each has its line, and the status is the smallest.
TEST(CertificateOption, ShortfallsAreEachToldTheSmallestStatusWins) {
  ScratchDir dir;
  dir.write("erdos.txt", ERDOS);
  dir.write("repeated.txt", REPEATED);
  dir.write("beyond.txt", BEYOND);
  const std::string CANNOT =
      "amberlode-report: cannot write no/such/dir/c: No such file or directory (os error 2)\n";
  const std::string NOT_DRAWN =
      "amberlode-report: no picture drawn: the period is above 100000000\n";
  // A small budget: the picture of so long a period is costly to draw, and not the point.
  ReportOptions raised_no_budget;
  raised_no_budget.period_limit = 2000000000;
  raised_no_budget.work_budget = 5;
  struct Case {
    std::vector<std::string> args;
    ReportOptions options;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {{"--certificate", "no/such/dir/c", "erdos.txt"}, {}, CANNOT, 3},
      {{"--certificate=.", "erdos.txt"},
       {},
       "amberlode-report: cannot write .: Is a directory (os error 21)\n",
       3},
      {{"--svg", "no/such/dir/c", "--certificate", "c.cert", "repeated.txt"},
       {},
       CANNOT + NO_CERTIFICATE,
       3},
      {{"--period-limit=2000000000", "--work-budget=5", "--svg", "p.svg", "--certificate", "c.cert",
        "beyond.txt"},
       raised_no_budget,
       NOT_DRAWN + NO_CERTIFICATE,
       4},
      {{"--svg", "no/such/dir/c", "--certificate", "no/such/dir/c", "erdos.txt"},
       {},
       CANNOT + CANNOT,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
    const Outcome got = run_report(dir, c.args);
    EXPECT_EQ(got.out, report_summary(report_text(*dir.read(c.args.back()), c.options)));
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, c.status);
  }
  EXPECT_EQ(dir.read("c.cert"), std::nullopt);
}

}  // namespace
}  // namespace amberlode::testing

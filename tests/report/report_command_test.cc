// End to end: amberlode-report through the built binary, comparing standard output,
// standard error and the exit status exactly.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/options.h"
#include "support/launcher.h"
#include "support/sanitizers.h"

namespace amberlode::testing {
namespace {

const std::string ERDOS = "12 5\n2 0\n3 0\n4 1\n6 5\n12 7\n";
const std::string UNCOVERED = "8 3\n2 1\n4 2\n8 4\n";

Outcome run_report(const ScratchDir& dir, std::vector<std::string> args,
                   Stream out = Stream::capture) {
  Launch l;
  l.binary = amberlode_report_binary();
  l.cwd = dir.path();
  l.argv = {"amberlode-report"};
  l.argv.insert(l.argv.end(), args.begin(), args.end());
  l.out = out;
  return launch(l);
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReportCommand, TextJsonAndPictureAreTheLibrarys) {
  ScratchDir dir;
  dir.write("erdos.txt", ERDOS);
  dir.write("uncovered.txt", UNCOVERED);
  struct Case {
    const char* file;
    const std::string& text;
    int status;
  };
  for (const Case& c : {Case{"erdos.txt", ERDOS, 0}, Case{"uncovered.txt", UNCOVERED, 1}}) {
    SCOPED_TRACE(c.file);
    const Report want = report_text(c.text);
    Outcome got = run_report(dir, {c.file});
    EXPECT_EQ(got.out, report_summary(want));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, c.status);
    got = run_report(dir, {"--json", c.file, "--svg", "picture.svg"});
    EXPECT_EQ(got.out, report_json(want, c.status));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(read(dir.path() + "/picture.svg"), report_svg(want));
  }
}

TEST(ReportCommand, HolesCap) {
  ScratchDir dir;
  dir.write("c.txt", "12 2\n3 0\n4 0\n");
  ReportOptions options;
  options.holes = 1;
  const Outcome got = run_report(dir, {"--holes", "1", "c.txt"});
  EXPECT_EQ(got.out, report_summary(report_text("12 2 3 0 4 0", options)));
  EXPECT_NE(got.out.find("first holes   1, ...\n"), std::string::npos) << got.out;
  EXPECT_NE(got.out.find("holes as      6 classes modulo 12: 1 (mod 12), ...\n"), std::string::npos)
      << got.out;
  EXPECT_EQ(got.status, 1);
}

TEST(ReportCommand, VerdictAloneForOtherRefusals) {
  ScratchDir dir;
  dir.write("c.txt", "12 2\n2 0\n0 0\n");
  const Outcome got = run_report(dir, {"c.txt"});
  EXPECT_EQ(got.out, "FAIL: class 2 has modulus 0 <= 1\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 1);
}

TEST(ReportCommand, UnreadableFilesFailAsTheCommandDoes) {
  ScratchDir dir;
  dir.write("bad.txt", "12 1 2 0 \xFF");
  Outcome got = run_report(dir, {"missing.txt"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: cannot read missing.txt: No such file or directory (os error 2)\n");
  EXPECT_EQ(got.status, 1);
  got = run_report(dir, {"--json", "bad.txt"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: cannot read bad.txt: stream did not contain valid UTF-8\n");
  EXPECT_EQ(got.status, 1);
}

TEST(ReportCommand, WrongCommandLinesExitTwo) {
  ScratchDir dir;
  const std::string usage =
      "usage: amberlode-report [--json] [--holes N] [--svg FILE] CANDIDATE.txt\n"
      "Try 'amberlode-report --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{}, "no candidate given"},
      {{"a.txt", "b.txt"}, "more than one candidate given"},
      {{"--jsn", "a.txt"}, "unknown option '--jsn'"},
      {{"--holes", "x", "a.txt"}, "option --holes needs a nonnegative integer, not 'x'"},
      {{"a.txt", "--svg"}, "option --svg needs a file name"},
  };
  for (const Case& c : cases) {
    const Outcome got = run_report(dir, c.args);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "amberlode-report: " + c.reason + "\n" + usage);
    EXPECT_EQ(got.status, 2);
  }
}

TEST(ReportCommand, HelpAndVersion) {
  ScratchDir dir;
  Outcome got = run_report(dir, {"--help"});
  EXPECT_EQ(got.out, report_help_text());
  EXPECT_EQ(got.out.rfind("usage: amberlode-report [--json]", 0), 0u);
  EXPECT_EQ(got.status, 0);
  got = run_report(dir, {"--version"});
  EXPECT_EQ(got.out, "amberlode-report " + std::to_string(AMBERLODE_VERSION_MAJOR) + "." +
                         std::to_string(AMBERLODE_VERSION_MINOR) + "." +
                         std::to_string(AMBERLODE_VERSION_PATCH) + "\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
}

// The marks of a period of 10^8 take 200 MB: with less address space than that, the
// verdict is reached but the report is not, and the command says so.
TEST(ReportCommand, AnalysisOutOfMemoryIsInternal) {
  if (UNDER_ASAN) {
    GTEST_SKIP() << "AddressSanitizer needs far more address space than the limit leaves";
  }
  ScratchDir dir;
  dir.write("big.txt", "100000000 2\n256 0\n390625 0\n");
  Launch l;
  l.binary = amberlode_report_binary();
  l.cwd = dir.path();
  l.argv = {"amberlode-report", "big.txt"};
  l.address_space = rlim_t{150} << 20;
  const Outcome got = launch(l);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err,
            "amberlode-report: internal failure: out of memory while analysing the family\n");
  EXPECT_EQ(got.status, 101);
}

TEST(ReportCommand, OutputFailuresAreInternal) {
  ScratchDir dir;
  dir.write("erdos.txt", ERDOS);
  Outcome got = run_report(dir, {"erdos.txt"}, Stream::dev_full);
  EXPECT_EQ(got.err,
            "amberlode-report: internal failure: failed printing to stdout: No space left on "
            "device (os error 28)\n");
  EXPECT_EQ(got.status, 101);
  got = run_report(dir, {"--svg", "no/such/dir/p.svg", "erdos.txt"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err,
            "amberlode-report: internal failure: cannot write no/such/dir/p.svg: No such file or "
            "directory (os error 2)\n");
  EXPECT_EQ(got.status, 101);
  got = run_report(dir, {"erdos.txt", "\xFF"});
  EXPECT_EQ(got.err,
            "amberlode-report: internal failure: argument 2 is not valid UTF-8: \"\\xff\"\n");
  EXPECT_EQ(got.status, 101);
}

}  // namespace
}  // namespace amberlode::testing

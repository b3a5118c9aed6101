// End to end: amberlode-report through the built binary, comparing standard output,
// standard error and the exit status exactly.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "report/options.h"
#include "report/status.h"
#include "support/launcher.h"
#include "support/sanitizers.h"

namespace amberlode::testing {
namespace {

const std::string ERDOS = "12 5\n2 0\n3 0\n4 1\n6 5\n12 7\n";
const std::string UNCOVERED = "8 3\n2 1\n4 2\n8 4\n";

// The library's JSON of `report` with the exit status it names.
std::string json_of(const Report& report, int status) { return report_json(report, status); }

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
    got = run_report(dir, {"--json", c.file});
    EXPECT_EQ(got.out, json_of(want, c.status));
    // A picture asks for the picture's figures too, and the JSON holds them.
    ReportOptions all;
    all.figures = Figures::all;
    const Report pictured = report_text(c.text, all);
    got = run_report(dir, {"--json", c.file, "--svg", "picture.svg"});
    EXPECT_EQ(got.out, json_of(pictured, c.status));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(read(dir.path() + "/picture.svg"), report_svg(pictured));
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
  // The largest count there is asks for every hole, and reserves no room for more.
  options.holes = SIZE_MAX;
  const Outcome all = run_report(dir, {"--holes=18446744073709551615", "c.txt"});
  EXPECT_EQ(all.out, report_summary(report_text("12 2 3 0 4 0", options)));
  EXPECT_NE(all.out.find("first holes   1, 2, 5, 7, 10, 11\n"), std::string::npos) << all.out;
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(all.status, 1);
}

// The period limit, work budget and figure groups reach the library as given, and --svg
// adds the picture's figures: the command's text and JSON are the library's report under
// the same options. Above the period where pictures are drawn, the status says so.
TEST(ReportCommand, OptionsReachTheLibrary) {
  ScratchDir dir;
  const std::string BEYOND = "100000007 6\n2 0\n3 0\n4 1\n6 5\n12 7\n100000007 0\n";
  dir.write("beyond.txt", BEYOND);
  dir.write("erdos.txt", ERDOS);
  // One class of a prime modulus above 2^20: every residue but one uncovered.
  const std::string ONE = "1048583 1\n1048583 0\n";
  dir.write("one.txt", ONE);
  struct Case {
    std::vector<std::string> args;
    const std::string& text;
    ReportOptions options;
  };
  ReportOptions raised;
  raised.period_limit = 2000000000;
  raised.work_budget = 5;
  ReportOptions coverage;
  coverage.figures = Figures::coverage;
  coverage.holes = 2;
  ReportOptions pictured = coverage;
  pictured.figures = Figures::coverage | Figures::picture;
  ReportOptions classes;
  classes.figures = Figures::classes;
  const Case cases[] = {
      {{"--period-limit=2000000000", "--work-budget", "5", "beyond.txt"}, BEYOND, raised},
      {{"--json", "--period-limit=2000000000", "--work-budget", "5", "beyond.txt"}, BEYOND, raised},
      {{"--figures=coverage", "--holes=2", "erdos.txt"}, ERDOS, coverage},
      {{"--json", "--figures", "classes", "one.txt"}, ONE, classes},
      {{"--figures", "classes", "one.txt"}, ONE, classes},
      {{"--figures=coverage", "--holes=2", "--svg", "p.svg", "erdos.txt"}, ERDOS, pictured},
      {{"--period-limit=2000000000", "--work-budget", "5", "--svg", "p.svg", "beyond.txt"},
       BEYOND,
       raised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
    const Report want = report_text(c.text, c.options);
    const bool json = c.args.front() == "--json";
    const bool svg = std::find(c.args.begin(), c.args.end(), "--svg") != c.args.end();
    const Outcome got = run_report(dir, c.args);
    const int verdict_status = want.verdict.kind == Verdict::Kind::pass ? 0 : 1;
    EXPECT_EQ(got.out, json ? json_of(want, verdict_status) : report_summary(want));
    if (svg && !picture_drawn(want)) {
      EXPECT_EQ(got.err, "amberlode-report: no picture drawn: the period is above 100000000\n");
      EXPECT_EQ(got.status, 4);
    } else {
      EXPECT_EQ(got.err, "");
      EXPECT_EQ(got.status, verdict_status);
    }
    if (svg) {
      EXPECT_EQ(read(dir.path() + "/p.svg"), report_svg(want));
    }
  }
  // Without the coverage figures nothing is said of coverage: no count that was not made.
  const Outcome one = run_report(dir, {"--json", "--figures=classes", "one.txt"});
  EXPECT_EQ(one.out.find("\"covers\""), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find("\"uncovered_count\""), std::string::npos) << one.out;
}

TEST(ReportCommand, VerdictAloneForOtherRefusals) {
  ScratchDir dir;
  dir.write("c.txt", "12 2\n2 0\n0 0\n");
  const Outcome got = run_report(dir, {"c.txt"});
  EXPECT_EQ(got.out, "FAIL: class 2 has modulus 0 <= 1\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 1);
}

// A file that cannot be read gets the command's FAIL line; one that is not UTF-8 has a
// verdict, which --json gives as a document like any other.
TEST(ReportCommand, UnreadableFilesFailAsTheCommandDoes) {
  ScratchDir dir;
  dir.write("bad.txt", "12 1 2 0 \xFF");
  Outcome got = run_report(dir, {"missing.txt"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: cannot read missing.txt: No such file or directory (os error 2)\n");
  EXPECT_EQ(got.status, 1);
  got = run_report(dir, {"--json", "missing.txt"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: cannot read missing.txt: No such file or directory (os error 2)\n");
  EXPECT_EQ(got.status, 1);
  got = run_report(dir, {"bad.txt"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: cannot read bad.txt: stream did not contain valid UTF-8\n");
  EXPECT_EQ(got.status, 1);

  got = run_report(dir, {"--json", "bad.txt"});
  Report want = report_text("\xFF");
  want.verdict.reason = "cannot read bad.txt: stream did not contain valid UTF-8";
  EXPECT_EQ(got.out, json_of(want, 1));
  EXPECT_NE(got.out.find("\"rule\": \"not_utf8\""), std::string::npos) << got.out;
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 1);
}

TEST(ReportCommand, WrongCommandLinesExitTwo) {
  ScratchDir dir;
  dir.write("a.txt", ERDOS);
  const std::string usage =
      "usage: amberlode-report [--json] [--holes N] [--svg FILE] [--period-limit N]\n"
      "                        [--work-budget N] [--figures LIST]\n"
      "                        [--certificate FILE [--leaf N]] [--coq FILE] CANDIDATE.txt\n"
      "Try 'amberlode-report --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{}, "no candidate given"},
      {{"a.txt", "b.txt"}, "more than one candidate given"},
      {{"--jsn", "a.txt"}, "unknown option '--jsn'"},
      {{"--holesx3", "a.txt"}, "unknown option '--holesx3'"},
      {{"--svgout.svg", "a.txt"}, "unknown option '--svgout.svg'"},
      {{"--h", "a.txt"}, "ambiguous option '--h' (could be --holes or --help)"},
      {{"--holes", "x", "a.txt"}, "option --holes needs a nonnegative integer, not 'x'"},
      {{"a.txt", "--svg"}, "option --svg needs a file name"},
      {{"--certificate", "c.cert", "--leaf", "0", "a.txt"},
       "option --leaf needs an integer from 1 to 1048576, not '0'"},
      {{"--certificate", "c.cert", "--leaf=1048577", "a.txt"},
       "option --leaf needs an integer from 1 to 1048576, not '1048577'"},
      {{"a.txt", "--certificate"}, "option --certificate needs a file name"},
      {{"a.txt", "--coq"}, "option --coq needs a file name"},
      {{"--leaf", "3", "a.txt"}, "option --leaf needs --certificate FILE"},
      {{"--period-limit", "0", "a.txt"},
       "option --period-limit needs an integer from 1 to 18446744073709551615, not '0'"},
      {{"--figures=everything", "a.txt"},
       "option --figures needs a comma-separated list of coverage, classes, subfamily, picture "
       "or all, not 'everything'"},
  };
  for (const Case& c : cases) {
    const Outcome got = run_report(dir, c.args);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "amberlode-report: " + c.reason + "\n" + usage);
    EXPECT_EQ(got.status, 2);
  }
  // No file is written for a refused command line.
  EXPECT_FALSE(std::ifstream(dir.path() + "/ut.svg").good());
  EXPECT_FALSE(std::ifstream(dir.path() + "/c.cert").good());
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
  // A period near 10^8 (9973 * 10007) that the counting split does not pay for, so the
  // marking analysis, 2 bytes a residue, takes over: each class of modulus L tells one
  // value mod 9973 apart, so no two groups of the split share a subproblem.
  std::string big = "99799811 6000\n";
  for (int r = 0; r < 3000; ++r) big += "10007 " + std::to_string(r) + "\n";
  for (int r = 0; r < 3000; ++r) big += "99799811 " + std::to_string(r) + "\n";
  dir.write("big.txt", big);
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

// A picture that cannot be written is no internal failure: the report is printed all the
// same, with the exit status of its own and the reason on standard error.
TEST(ReportCommand, PictureThatCannotBeWritten) {
  ScratchDir dir;
  dir.write("erdos.txt", ERDOS);
  dir.write("uncovered.txt", UNCOVERED);
  for (const char* file : {"erdos.txt", "uncovered.txt"}) {
    SCOPED_TRACE(file);
    ReportOptions all;
    all.figures = Figures::all;
    const Report want = report_text(file == std::string("erdos.txt") ? ERDOS : UNCOVERED, all);
    Outcome got = run_report(dir, {"--svg", "no/such/dir/p.svg", file});
    EXPECT_EQ(got.out, report_summary(want));
    EXPECT_EQ(got.err,
              "amberlode-report: cannot write no/such/dir/p.svg: No such file or directory (os "
              "error 2)\n");
    EXPECT_EQ(got.status, 3);
    got = run_report(dir, {"--json", "--svg=.", file});
    EXPECT_EQ(got.out, json_of(want, file == std::string("erdos.txt") ? 0 : 1));
    EXPECT_EQ(got.err, "amberlode-report: cannot write .: Is a directory (os error 21)\n");
    EXPECT_EQ(got.status, 3);
  }
}

// Under an ordinary memory limit the command never ends by a signal: it either gives the
// whole report or ends with status 101, the out-of-memory message of the step that ran
// out (the analysis or a writer) and nothing on standard output.
TEST(ReportCommand, RunningOutOfMemoryEndsWithTheMessage) {
  if (UNDER_ASAN) {
    GTEST_SKIP() << "AddressSanitizer needs far more address space than the limit leaves";
  }
  ScratchDir dir;
  std::string repeated = "2 1000000\n";
  for (int i = 0; i < 1000000; ++i) repeated += i % 2 == 0 ? "2 0\n" : "2 1\n";
  dir.write("repeated.txt", repeated);
  dir.write("holes.txt", "99459360 2\n2 0\n99459360 1\n");
  struct Case {
    std::vector<std::string> args;
    rlim_t address_space;
    std::string verdict;
  };
  const std::string NOT_INCREASING =
      "FAIL: moduli are not strictly increasing at class 2: 2 <= 2\n";
  const std::string UNCOVERED_3 =
      "FAIL: not a covering system: residue 3 modulo the common period 99459360 is uncovered\n";
  const Case cases[] = {
      {{"repeated.txt"}, rlim_t{300} << 20, NOT_INCREASING},
      {{"--holes", "10000000", "holes.txt"}, rlim_t{1000} << 20, UNCOVERED_3},
      {{"--json", "--holes", "10000000", "holes.txt"}, rlim_t{1000} << 20, "{"},
  };
  const std::regex OUT_OF_MEMORY(
      "amberlode-report: internal failure: out of memory while (analysing the family|writing the "
      "report|writing the JSON report|drawing the picture)\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " with " + std::to_string(c.address_space >> 20) + " MiB");
    Launch l;
    l.binary = amberlode_report_binary();
    l.cwd = dir.path();
    l.argv = {"amberlode-report"};
    l.argv.insert(l.argv.end(), c.args.begin(), c.args.end());
    l.address_space = c.address_space;
    const Outcome got = launch(l);
    EXPECT_EQ(got.signal, 0);
    if (got.status == 101) {
      EXPECT_EQ(got.out, "");
      EXPECT_TRUE(std::regex_match(got.err, OUT_OF_MEMORY)) << got.err;
    } else {
      EXPECT_EQ(got.status, 1);
      EXPECT_EQ(got.out.substr(0, c.verdict.size()), c.verdict);
      EXPECT_EQ(got.err, "");
    }
  }
}

TEST(ReportCommand, OutputFailuresAreInternal) {
  ScratchDir dir;
  dir.write("erdos.txt", ERDOS);
  Outcome got = run_report(dir, {"erdos.txt"}, Stream::dev_full);
  EXPECT_EQ(got.err,
            "amberlode-report: internal failure: failed printing to stdout: No space left on "
            "device (os error 28)\n");
  EXPECT_EQ(got.status, 101);
  got = run_report(dir, {"erdos.txt", "--svg", "p.svg"}, Stream::dev_full);
  EXPECT_EQ(got.err,
            "amberlode-report: internal failure: failed printing to stdout: No space left on "
            "device (os error 28)\n");
  EXPECT_EQ(got.status, 101);
  got = run_report(dir, {"erdos.txt", "\xFF"});
  EXPECT_EQ(got.err,
            "amberlode-report: internal failure: argument 2 is not valid UTF-8: \"\\xff\"\n");
  EXPECT_EQ(got.status, 101);
}

}  // namespace
}  // namespace amberlode::testing

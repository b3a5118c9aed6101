// The command line of amberlode-report: options, their values and the mistakes.
#include "report/options.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/launcher.h"

namespace amberlode {
namespace {

using Kind = ReportArguments::Kind;

struct Case {
  const char* name;
  std::vector<const char*> argv;
  Kind kind;
  std::string path_or_reason;
  bool json = false;
  size_t holes = 10;
  const char* svg = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReportOptionsTable : public ::testing::TestWithParam<Case> {};

TEST_P(ReportOptionsTable, Reads) {
  const Case& c = GetParam();
  std::vector<const char*> argv = c.argv;
  argv.push_back(nullptr);
  const ReportArguments a = read_report_arguments(static_cast<int>(c.argv.size()), argv.data());
  EXPECT_EQ(a.kind, c.kind);
  if (c.kind == Kind::run) {
    EXPECT_EQ(a.path, c.path_or_reason);
    EXPECT_EQ(a.json, c.json);
    EXPECT_EQ(a.holes, c.holes);
    EXPECT_EQ(a.svg.has_value(), c.svg != nullptr);
    if (a.svg && c.svg) {
      EXPECT_EQ(*a.svg, c.svg);
    }
  } else if (c.kind != Kind::help && c.kind != Kind::version) {
    EXPECT_EQ(a.reason, c.path_or_reason);
  }
}

const char* R = "amberlode-report";

INSTANTIATE_TEST_SUITE_P(
    Table, ReportOptionsTable,
    ::testing::Values(
        Case{"PathOnly", {R, "c.txt"}, Kind::run, "c.txt"},
        Case{"Json", {R, "--json", "c.txt"}, Kind::run, "c.txt", true},
        Case{"OptionsAfterPath",
             {R, "c.txt", "--json", "--holes", "3"},
             Kind::run,
             "c.txt",
             true,
             3},
        Case{"HolesWithEquals", {R, "--holes=0", "c.txt"}, Kind::run, "c.txt", false, 0},
        Case{"LastHolesWins",
             {R, "--holes=4", "--holes", "+05", "c.txt"},
             Kind::run,
             "c.txt",
             false,
             5},
        Case{"Svg", {R, "--svg", "p.svg", "c.txt"}, Kind::run, "c.txt", false, 10, "p.svg"},
        Case{"SvgWithEquals", {R, "--svg=p.svg", "c.txt"}, Kind::run, "c.txt", false, 10, "p.svg"},
        Case{"DashDashEndsOptions", {R, "--", "--json"}, Kind::run, "--json"},
        Case{"LoneDashIsAPath", {R, "-"}, Kind::run, "-"},
        Case{"Help", {R, "c.txt", "--help", "--bogus"}, Kind::help, ""},
        Case{"ShortHelp", {R, "-h"}, Kind::help, ""},
        Case{"Version", {R, "--version"}, Kind::version, ""},
        Case{"NoArguments", {R}, Kind::usage, "no candidate given"},
        Case{"NoProgramName", {}, Kind::usage, "no candidate given"},
        Case{"TwoPaths", {R, "a.txt", "b.txt"}, Kind::usage, "more than one candidate given"},
        Case{"UnknownOption", {R, "--jsn", "c.txt"}, Kind::usage, "unknown option '--jsn'"},
        Case{"HolesWithoutValue",
             {R, "c.txt", "--holes"},
             Kind::usage,
             "option --holes needs a number"},
        Case{"HolesNotANumber",
             {R, "--holes", "-1", "c.txt"},
             Kind::usage,
             "option --holes needs a nonnegative integer, not '-1'"},
        Case{"HolesTooLarge",
             {R, "--holes=18446744073709551616", "c.txt"},
             Kind::usage,
             "option --holes needs a nonnegative integer, not '18446744073709551616'"},
        Case{
            "SvgWithoutFile", {R, "c.txt", "--svg"}, Kind::usage, "option --svg needs a file name"},
        Case{"SvgEmpty", {R, "--svg=", "c.txt"}, Kind::usage, "option --svg needs a file name"},
        Case{"NotUtf8",
             {R, "c.txt", "\xFF"},
             Kind::invalid_utf8,
             "argument 2 is not valid UTF-8: \"\\xff\""}),
    testing::case_name);

}  // namespace
}  // namespace amberlode

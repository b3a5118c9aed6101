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
  u128 period_limit = ReportOptions().period_limit;
  uint64_t work_budget = ReportOptions().work_budget;
  Figures figures = DEFAULT_FIGURES;
  const char* certificate = nullptr;
  uint64_t leaf_bound = CertificateOptions().leaf_bound;
  const char* coq = nullptr;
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
    EXPECT_EQ(a.options.holes, c.holes);
    EXPECT_EQ(a.options.period_limit, c.period_limit);
    EXPECT_EQ(a.options.work_budget, c.work_budget);
    EXPECT_EQ(static_cast<unsigned>(a.options.figures), static_cast<unsigned>(c.figures));
    EXPECT_EQ(a.svg.has_value(), c.svg != nullptr);
    if (a.svg && c.svg) {
      EXPECT_EQ(*a.svg, c.svg);
    }
    EXPECT_EQ(a.certificate.has_value(), c.certificate != nullptr);
    if (a.certificate && c.certificate) {
      EXPECT_EQ(*a.certificate, c.certificate);
    }
    EXPECT_EQ(a.leaf_bound, c.leaf_bound);
    EXPECT_EQ(a.coq.has_value(), c.coq != nullptr);
    if (a.coq && c.coq) {
      EXPECT_EQ(*a.coq, c.coq);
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
        // Names are whole or abbreviations, never a name with more glued to it.
        Case{"HolesWithTextGlued",
             {R, "--holesx3", "c.txt"},
             Kind::usage,
             "unknown option '--holesx3'"},
        Case{"SvgWithTextGlued",
             {R, "--svgout.svg", "c.txt"},
             Kind::usage,
             "unknown option '--svgout.svg'"},
        Case{"HolesAtSizeMax",
             {R, "--holes=18446744073709551615", "c.txt"},
             Kind::run,
             "c.txt",
             false,
             SIZE_MAX},
        Case{"Abbreviations",
             {R, "--ho", "3", "--j", "--sv=p.svg", "c.txt"},
             Kind::run,
             "c.txt",
             true,
             3,
             "p.svg"},
        Case{"AmbiguousAbbreviation",
             {R, "--h", "c.txt"},
             Kind::usage,
             "ambiguous option '--h' (could be --holes or --help)"},
        Case{"FlagGivenAValue",
             {R, "--json=yes", "c.txt"},
             Kind::usage,
             "option --json takes no value"},
        Case{"UnknownShortOption", {R, "-x", "c.txt"}, Kind::usage, "unknown option '-x'"},
        Case{"ValueLikeAnOption",
             {R, "--svg", "--json", "c.txt"},
             Kind::run,
             "c.txt",
             false,
             10,
             "--json"},
        Case{"DashDashThenDashPath", {R, "--json", "--", "-x.txt"}, Kind::run, "-x.txt", true},
        Case{"DashDashThenTwoPaths",
             {R, "--", "a.txt", "b.txt"},
             Kind::usage,
             "more than one candidate given"},
        Case{.name = "PeriodLimitAndWorkBudgetAtTheirLargest",
             .argv = {R, "--period-limit", "18446744073709551615",
                      "--work-budget=18446744073709551615", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .period_limit = UINT64_MAX,
             .work_budget = UINT64_MAX},
        Case{.name = "PeriodLimitOneAndWorkBudgetZero",
             .argv = {R, "--period-limit=1", "--work-budget", "0", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .period_limit = 1,
             .work_budget = 0},
        // One range with Python's period_limit and the certificate checker's --period-limit.
        Case{"PeriodLimitZero",
             {R, "--period-limit=0", "c.txt"},
             Kind::usage,
             "option --period-limit needs an integer from 1 to 18446744073709551615, not '0'"},
        Case{"PeriodLimitTooLarge",
             {R, "--period-limit=18446744073709551616", "c.txt"},
             Kind::usage,
             "option --period-limit needs an integer from 1 to 18446744073709551615, not "
             "'18446744073709551616'"},
        Case{"WorkBudgetNotANumber",
             {R, "--work-budget=1e9", "c.txt"},
             Kind::usage,
             "option --work-budget needs an integer from 0 to 18446744073709551615, not '1e9'"},
        Case{"PeriodLimitWithoutValue",
             {R, "c.txt", "--period-limit"},
             Kind::usage,
             "option --period-limit needs a number"},
        Case{.name = "Figures",
             .argv = {R, "--figures=coverage,classes", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .figures = Figures::coverage | Figures::classes},
        Case{.name = "FiguresSubfamilyAlone",
             .argv = {R, "--fig", "subfamily", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .figures = Figures::subfamily},
        Case{.name = "FiguresAllWithOthers",
             .argv = {R, "--figures", "picture,all", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .figures = Figures::all},
        Case{"FiguresUnknownName",
             {R, "--figures=coverage,pictures", "c.txt"},
             Kind::usage,
             "option --figures needs a comma-separated list of coverage, classes, subfamily, "
             "picture or all, not 'coverage,pictures'"},
        Case{"FiguresEmptyName",
             {R, "--figures=coverage,", "c.txt"},
             Kind::usage,
             "option --figures needs a comma-separated list of coverage, classes, subfamily, "
             "picture or all, not 'coverage,'"},
        Case{"FiguresWithoutValue",
             {R, "c.txt", "--figures"},
             Kind::usage,
             "option --figures needs a list of figure groups"},
        Case{.name = "Certificate",
             .argv = {R, "--certificate", "c.cert", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .certificate = "c.cert"},
        Case{.name = "CertificateAndLeafAbbreviated",
             .argv = {R, "--cert=c.cert", "--le", "3", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .certificate = "c.cert",
             .leaf_bound = 3},
        Case{.name = "LeafAtItsBounds",
             .argv = {R, "--leaf=1", "--certificate", "--json", "--leaf", "1048576", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .certificate = "--json",
             .leaf_bound = 1048576},
        Case{.name = "LeafInTheCandidatesSyntax",
             .argv = {R, "--leaf=+0002", "--certificate", "c.cert", "c.txt"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .certificate = "c.cert",
             .leaf_bound = 2},
        // A leaf bound without a certificate bounds nothing: a slip, not taken silently.
        Case{"LeafWithoutCertificate",
             {R, "--leaf=2", "c.txt"},
             Kind::usage,
             "option --leaf needs --certificate FILE"},
        Case{"LeafZero",
             {R, "--certificate=c.cert", "--leaf=0", "c.txt"},
             Kind::usage,
             "option --leaf needs an integer from 1 to 1048576, not '0'"},
        Case{"LeafAboveTheFormatsBound",
             {R, "--leaf", "1048577", "c.txt"},
             Kind::usage,
             "option --leaf needs an integer from 1 to 1048576, not '1048577'"},
        Case{"LeafAbove128Bits",
             {R, "--leaf", "340282366920938463463374607431768211456", "c.txt"},
             Kind::usage,
             "option --leaf needs an integer from 1 to 1048576, not "
             "'340282366920938463463374607431768211456'"},
        Case{"LeafWithoutValue",
             {R, "c.txt", "--leaf"},
             Kind::usage,
             "option --leaf needs a number"},
        Case{"CertificateWithoutFile",
             {R, "c.txt", "--certificate"},
             Kind::usage,
             "option --certificate needs a file name"},
        Case{"CertificateEmpty",
             {R, "--certificate=", "c.txt"},
             Kind::usage,
             "option --certificate needs a file name"},
        Case{.name = "CoqBesideCertificate",
             .argv = {R, "--coq", "p.v", "--certificate=c.cert", "c.txt", "--co=q.v"},
             .kind = Kind::run,
             .path_or_reason = "c.txt",
             .certificate = "c.cert",
             .coq = "q.v"},
        Case{
            "CoqWithoutFile", {R, "c.txt", "--coq"}, Kind::usage, "option --coq needs a file name"},
        Case{"CoqEmpty", {R, "--coq=", "c.txt"}, Kind::usage, "option --coq needs a file name"},
        Case{"CertificateOrCoq",
             {R, "--c=p", "c.txt"},
             Kind::usage,
             "ambiguous option '--c=p' (could be --certificate or --coq)"},
        Case{"NotUtf8",
             {R, "c.txt", "\xFF"},
             Kind::invalid_utf8,
             "argument 2 is not valid UTF-8: \"\\xff\""}),
    testing::case_name);

// The help names the library's own defaults.
TEST(ReportHelp, NamesTheDefaults) {
  const std::string help = report_help_text();
  EXPECT_NE(help.find("(default " + to_decimal(DEFAULT_PERIOD_LIMIT) + ")"), std::string::npos);
  EXPECT_NE(help.find("(default " + std::to_string(DEFAULT_WORK_BUDGET) + ")"), std::string::npos);
  EXPECT_NE(help.find("(default " + std::to_string(ReportOptions().holes) + ")"),
            std::string::npos);
}

}  // namespace
}  // namespace amberlode

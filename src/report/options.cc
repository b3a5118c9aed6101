// The options of amberlode-report: its rows of the option table and what each sets.
#include "report/options.h"

#include <amberlode/amberlode.h>

#include <cstdint>

#include "process/options.h"

namespace amberlode {

namespace {

constexpr std::string_view USAGE =
    "usage: amberlode-report [--json] [--holes N] [--svg FILE] [--period-limit N]\n"
    "                        [--work-budget N] [--figures LIST]\n"
    "                        [--certificate FILE [--leaf N]] [--coq FILE] CANDIDATE.txt";

// What a --figures list may name.
struct FigureName {
  std::string_view name;
  Figures figures;
};
constexpr FigureName FIGURE_NAMES[] = {
    {"coverage", Figures::coverage},
    {"classes", Figures::classes},
    {"subfamily", Figures::subfamily},
    {"picture", Figures::picture},
    {"all", Figures::all},
};

// The union of the groups a comma-separated list names, or nothing when a name is not
// one of them (an empty list names none).
std::optional<Figures> figure_list(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Figures set{};
  for (;;) {
    const size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    bool known = false;
    for (const FigureName& f : FIGURE_NAMES) {
      if (f.name == name) {
        set = set | f.figures;
        known = true;
      }
    }
    if (!known) return std::nullopt;
    if (comma == std::string_view::npos) return set;
    text.remove_prefix(comma + 1);
  }
}

bool is_figure_list(std::string_view text) { return figure_list(text).has_value(); }

// The rows of the table, in the order of --help; the defaults are the library's (the
// options' test holds them to it).
enum Row : size_t { JSON, HOLES, SVG, PERIOD_LIMIT, WORK_BUDGET, FIGURES, CERTIFICATE, LEAF, COQ };
using Value = OptionSpec::Value;
constexpr OptionSpec ROWS[] = {
    {.name = "json", .help = "print the report as JSON"},
    {.name = "holes",
     .value = Value::number,
     .help = "list at most N holes and hole classes",
     .default_text = "10",
     .most = SIZE_MAX,
     .count = true},
    {.name = "svg",
     .value = Value::file,
     .help = "also draw the report as an SVG picture into FILE"},
    // A limit of 0 would refuse every family (the least period is 2); the range is that of
    // Python's period_limit and of the certificate checker's --period-limit.
    {.name = "period-limit",
     .value = Value::number,
     .help = "refuse a common period above N, from 1 to 18446744073709551615",
     .default_text = "100000000",
     .least = 1,
     .most = UINT64_MAX},
    {.name = "work-budget",
     .value = Value::number,
     .help = "the work the check and the report may spend above a period of 100000000",
     .default_text = "268435456",
     .most = UINT64_MAX},
    {.name = "figures",
     .value = Value::list,
     .help = "compute only these groups of figures, comma-separated: coverage, classes, "
             "subfamily, picture, or all (default: all but picture, which --svg adds)",
     .accepts = is_figure_list,
     .needs = "a comma-separated list of coverage, classes, subfamily, picture or all",
     .missing = "a list of figure groups"},
    {.name = "certificate",
     .value = Value::file,
     .help = "also write the certificate of the verdict into FILE"},
    {.name = "leaf",
     .value = Value::number,
     .help = "list the residues of a certificate's proof nodes whose period is at most N, "
             "from 1 to 1048576",
     .default_text = "65536",
     .least = 1,
     .most = MAX_LEAF_BOUND},
    {.name = "coq",
     .value = Value::file,
     .help = "also write the verdict as a theorem with its proof, a Coq file checked by coqc, "
             "into FILE"},
};

// Takes one option into `*a`; its value is already known to be fit.
void take(const OptionUse& use, ReportArguments* a) {
  switch (use.row) {
    case JSON:
      a->json = true;
      break;
    case HOLES:
      a->options.holes = static_cast<size_t>(use.number);  // exact: at most SIZE_MAX
      break;
    case SVG:
      a->svg = use.text;
      break;
    case PERIOD_LIMIT:
      a->options.period_limit = use.number;
      break;
    case WORK_BUDGET:
      a->options.work_budget = static_cast<uint64_t>(use.number);  // exact: at most 2^64 - 1
      break;
    case FIGURES:
      a->options.figures = *figure_list(use.text);
      break;
    case CERTIFICATE:
      a->certificate = use.text;
      break;
    case LEAF:
      a->leaf_bound = static_cast<uint64_t>(use.number);  // exact: at most MAX_LEAF_BOUND
      a->leaf_given = true;
      break;
    case COQ:
      a->coq = use.text;
      break;
    default:
      break;
  }
}

}  // namespace

ReportArguments read_report_arguments(int argc, const char* const* argv) {
  const CommandLine line = read_command_line(argc, argv, ROWS, "candidate");
  ReportArguments a;
  a.reason = line.reason;
  switch (line.kind) {
    case CommandLine::Kind::run:
      a.path = line.operand;
      for (const OptionUse& use : line.uses) take(use, &a);
      // A leaf bound bounds nothing without a certificate: taking it silently would hide a
      // slip such as a mistyped --certificate.
      if (a.leaf_given && !a.certificate) {
        a.kind = ReportArguments::Kind::usage;
        a.reason = "option --leaf needs --certificate FILE";
      }
      break;
    case CommandLine::Kind::help:
      a.kind = ReportArguments::Kind::help;
      break;
    case CommandLine::Kind::version:
      a.kind = ReportArguments::Kind::version;
      break;
    case CommandLine::Kind::usage:
      a.kind = ReportArguments::Kind::usage;
      break;
    case CommandLine::Kind::invalid_utf8:
      a.kind = ReportArguments::Kind::invalid_utf8;
      break;
  }
  return a;
}

std::string report_usage_text(std::string_view reason) {
  return usage_text(REPORT_COMMAND, USAGE, reason);
}

std::string report_help_text() {
  std::string s(USAGE);
  s += R"(

Reports on a candidate covering system: the verdict of amberlode, then the family's
coverage, multiplicities, the residues each class alone covers, the inessential
classes and an irredundant subfamily.

Options:
)";
  s += option_help(ROWS);
  s += R"(
A long option may be abbreviated to any prefix that names it alone.

Exit status: 0 when the candidate passes, 1 when it fails (the report says why),
2 for a wrong command line, 3 when the picture, the certificate or the proof could
not be written, 4 when no picture is drawn for the family, 5 when the verdict has
no certificate or no proof, 101 when no report could be made.
)";
  return s;
}

std::string report_version_text() { return version_text(REPORT_COMMAND); }

}  // namespace amberlode

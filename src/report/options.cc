// Argument handling of amberlode-report, through getopt_long.
#include "report/options.h"

#include <amberlode/amberlode.h>
#include <getopt.h>

#include <cstdint>
#include <vector>

#include "base/utf8.h"
#include "candidate/number.h"

namespace amberlode {

namespace {

constexpr std::string_view USAGE =
    "usage: amberlode-report [--json] [--holes N] [--svg FILE] [--period-limit N]\n"
    "                        [--work-budget N] [--figures LIST]\n"
    "                        [--certificate FILE [--leaf N]] CANDIDATE.txt";

// The values getopt_long returns for the long options: above every character, so that
// an option given a value it does not take (optopt set to one of these) is told apart
// from an unknown short option (optopt set to its character).
enum Option : int {
  JSON = 256,
  HOLES,
  SVG,
  PERIOD_LIMIT,
  WORK_BUDGET,
  FIGURES,
  CERTIFICATE,
  LEAF,
  HELP,
  VERSION,
};

constexpr option LONG_OPTIONS[] = {
    {"json", no_argument, nullptr, JSON},
    {"holes", required_argument, nullptr, HOLES},
    {"svg", required_argument, nullptr, SVG},
    {"period-limit", required_argument, nullptr, PERIOD_LIMIT},
    {"work-budget", required_argument, nullptr, WORK_BUDGET},
    {"figures", required_argument, nullptr, FIGURES},
    {"certificate", required_argument, nullptr, CERTIFICATE},
    {"leaf", required_argument, nullptr, LEAF},
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
};

// "-": every argument that is not an option comes back in order as the value of option
// 1 (so getopt_long never reorders argv, whatever POSIXLY_CORRECT says); ":": a missing
// value comes back as ':', and getopt_long prints nothing itself.
constexpr const char* SHORT_OPTIONS = "-:h";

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

ReportArguments usage(std::string reason) {
  ReportArguments a;
  a.kind = ReportArguments::Kind::usage;
  a.reason = std::move(reason);
  return a;
}

std::string_view long_name(int value) {
  for (const option& o : LONG_OPTIONS) {
    if (o.val == value) return o.name;
  }
  return {};
}

// The long options that `arg` ("--name" or "--name=value") abbreviates.
std::vector<std::string_view> candidates(std::string_view arg) {
  std::string_view name = arg.substr(2);
  name = name.substr(0, name.find('='));
  std::vector<std::string_view> found;
  for (const option& o : LONG_OPTIONS) {
    if (o.name != nullptr && std::string_view(o.name).substr(0, name.size()) == name) {
      found.emplace_back(o.name);
    }
  }
  return found;
}

// The reason for an option getopt_long refused with '?': unknown, ambiguous, or given a
// value it does not take.
std::string refusal(std::string_view arg, int optopt_value) {
  if (optopt_value >= JSON) {
    return "option --" + std::string(long_name(optopt_value)) + " takes no value";
  }
  if (arg.substr(0, 2) != "--") {
    return "unknown option '-" + std::string(1, static_cast<char>(optopt_value)) + "'";
  }
  const std::vector<std::string_view> names = candidates(arg);
  if (names.size() > 1) {
    std::string s = "ambiguous option '" + std::string(arg) + "' (could be";
    for (size_t i = 0; i < names.size(); ++i) {
      s += i == 0 ? " --" : i + 1 == names.size() ? " or --" : ", --";
      s += names[i];
    }
    return s + ")";
  }
  return "unknown option '" + std::string(arg) + "'";
}

// A nonnegative decimal integer at most `most`, in the candidate's own number syntax.
std::optional<u128> number_at_most(std::string_view text, u128 most) {
  const std::optional<u128> n = parse_decimal(text);
  if (!n || *n > most) return std::nullopt;
  return n;
}

std::string not_a_number(int value, std::string_view text, std::string_view what) {
  return "option --" + std::string(long_name(value)) + " needs " + std::string(what) + ", not '" +
         std::string(text) + "'";
}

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

// The value of an option that takes one; false with `*why` set when it is not fit.
bool take_value(int value, std::string_view text, ReportArguments* a, std::string* why) {
  switch (value) {
    case HOLES:
      if (const auto n = number_at_most(text, SIZE_MAX)) {
        a->options.holes = static_cast<size_t>(*n);  // exact: at most SIZE_MAX
        return true;
      }
      *why = not_a_number(value, text, "a nonnegative integer");
      return false;
    case PERIOD_LIMIT:
      // A limit of 0 would refuse every family: the least period is 2.
      if (const auto n = number_at_most(text, UINT64_MAX); n && *n >= 1) {
        a->options.period_limit = *n;
        return true;
      }
      *why = not_a_number(value, text, "an integer from 1 to 18446744073709551615");
      return false;
    case WORK_BUDGET:
      if (const auto n = number_at_most(text, UINT64_MAX)) {
        a->options.work_budget = static_cast<uint64_t>(*n);  // exact: at most 2^64 - 1
        return true;
      }
      *why = not_a_number(value, text, "an integer from 0 to 18446744073709551615");
      return false;
    case FIGURES:
      if (const auto f = figure_list(text)) {
        a->options.figures = *f;
        return true;
      }
      *why = not_a_number(value, text,
                          "a comma-separated list of coverage, classes, subfamily, picture or all");
      return false;
    case LEAF:
      if (const auto n = number_at_most(text, MAX_LEAF_BOUND); n && *n >= 1) {
        a->leaf_bound = static_cast<uint64_t>(*n);  // exact: at most MAX_LEAF_BOUND
        a->leaf_given = true;
        return true;
      }
      *why = not_a_number(value, text, "an integer from 1 to " + std::to_string(MAX_LEAF_BOUND));
      return false;
    case SVG:
    case CERTIFICATE:
      if (!text.empty()) {
        (value == SVG ? a->svg : a->certificate) = text;
        return true;
      }
      *why = "option --" + std::string(long_name(value)) + " needs a file name";
      return false;
    default:
      return false;
  }
}

}  // namespace

ReportArguments read_report_arguments(int argc, const char* const* argv) {
  // Only the elements before the first null pointer count.
  int count = 0;
  while (count < argc && argv[count] != nullptr) ++count;
  for (int i = 0; i < count; ++i) {
    const std::string_view arg(argv[i]);
    if (!is_valid_utf8(arg)) {
      ReportArguments bad;
      bad.kind = ReportArguments::Kind::invalid_utf8;
      bad.reason = "argument " + std::to_string(i) + " is not valid UTF-8: \"" +
                   escape_invalid_utf8(arg) + "\"";
      return bad;
    }
  }
  if (count == 0) return usage("no candidate given");

  ReportArguments a;
  bool have_path = false;
  const auto add_path = [&](std::string_view path) {
    if (have_path) return false;
    a.path = path;
    have_path = true;
    return true;
  };
  // getopt_long keeps its place in globals; 0 starts it afresh, as for a new argv. In the
  // order-keeping mode chosen by SHORT_OPTIONS it never writes to argv.
  optind = 0;
  opterr = 0;
  char* const* args = const_cast<char* const*>(argv);  // never written, see above
  for (;;) {
    const int before = optind == 0 ? 1 : optind;
    const int c = getopt_long(count, args, SHORT_OPTIONS, LONG_OPTIONS, nullptr);
    if (c == -1) break;
    std::string why;
    switch (c) {
      case 1:
        if (!add_path(optarg)) return usage("more than one candidate given");
        break;
      case JSON:
        a.json = true;
        break;
      case 'h':
      case HELP:
        a.kind = ReportArguments::Kind::help;
        return a;
      case VERSION:
        a.kind = ReportArguments::Kind::version;
        return a;
      case ':':
        if (optopt == SVG || optopt == CERTIFICATE) {
          return usage("option --" + std::string(long_name(optopt)) + " needs a file name");
        }
        if (optopt == FIGURES) return usage("option --figures needs a list of figure groups");
        return usage("option --" + std::string(long_name(optopt)) + " needs a number");
      case '?':
        // The refused argument is the one getopt_long just stepped over.
        return usage(refusal(argv[optind > before ? optind - 1 : before], optopt));
      default:
        if (!take_value(c, optarg, &a, &why)) return usage(why);
        break;
    }
  }
  // After "--", the rest are candidates whatever they look like.
  for (int i = optind; i < count; ++i) {
    if (!add_path(argv[i])) return usage("more than one candidate given");
  }
  if (!have_path) return usage("no candidate given");
  // A leaf bound bounds nothing without a certificate: taking it silently would hide a
  // slip such as a mistyped --certificate.
  if (a.leaf_given && !a.certificate) return usage("option --leaf needs --certificate FILE");
  return a;
}

std::string report_usage_text(std::string_view reason) {
  std::string s(REPORT_COMMAND);
  s += ": ";
  s += reason;
  s += "\n";
  s += USAGE;
  s += "\nTry 'amberlode-report --help' for more information.\n";
  return s;
}

std::string report_help_text() {
  std::string s(USAGE);
  s += R"(

Reports on a candidate covering system: the verdict of amberlode, then the family's
coverage, multiplicities, the residues each class alone covers, the inessential
classes and an irredundant subfamily.

Options:
  --json              print the report as JSON
  --holes N           list at most N holes and hole classes (default 10)
  --svg FILE          also draw the report as an SVG picture into FILE
  --period-limit N    refuse a common period above N, from 1 to
                      18446744073709551615 (default 100000000)
  --work-budget N     the work the check and the report may spend above a period
                      of 100000000 (default 268435456)
  --figures LIST      compute only these groups of figures, comma-separated:
                      coverage, classes, subfamily, picture, or all (default:
                      all but picture, which --svg adds)
  --certificate FILE  also write the certificate of the verdict into FILE
  --leaf N            list the residues of a certificate's proof nodes whose
                      period is at most N, from 1 to 1048576 (default 65536)
  -h, --help          print this help and exit
  --version           print the version and exit

A long option may be abbreviated to any prefix that names it alone.

Exit status: 0 when the candidate passes, 1 when it fails (the report says why),
2 for a wrong command line, 3 when the picture or the certificate could not be
written, 4 when no picture is drawn for the family, 5 when the verdict has no
certificate, 101 when no report could be made.
)";
  return s;
}

std::string report_version_text() {
  return std::string(REPORT_COMMAND) + " " + std::to_string(AMBERLODE_VERSION_MAJOR) + "." +
         std::to_string(AMBERLODE_VERSION_MINOR) + "." + std::to_string(AMBERLODE_VERSION_PATCH) +
         "\n";
}

}  // namespace amberlode

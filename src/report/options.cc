// Argument handling of amberlode-report.
#include "report/options.h"

#include <amberlode/amberlode.h>

#include <cstdint>

#include "base/utf8.h"
#include "candidate/number.h"

namespace amberlode {

namespace {

constexpr std::string_view USAGE =
    "usage: amberlode-report [--json] [--holes N] [--svg FILE] CANDIDATE.txt";

ReportArguments usage(std::string reason) {
  ReportArguments a;
  a.kind = ReportArguments::Kind::usage;
  a.reason = std::move(reason);
  return a;
}

// The value of an option given as "--name=value" or as "--name value".
bool option_value(std::string_view arg, std::string_view name, int* i, int argc,
                  const char* const* argv, std::optional<std::string_view>* value) {
  if (arg == name) {
    if (*i + 1 >= argc || argv[*i + 1] == nullptr) {
      *value = std::nullopt;
    } else {
      *value = argv[++*i];
    }
    return true;
  }
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    *value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

ReportArguments read_report_arguments(int argc, const char* const* argv) {
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg(argv[i]);
    if (!is_valid_utf8(arg)) {
      ReportArguments bad;
      bad.kind = ReportArguments::Kind::invalid_utf8;
      bad.reason = "argument " + std::to_string(i) + " is not valid UTF-8: \"" +
                   escape_invalid_utf8(arg) + "\"";
      return bad;
    }
  }
  ReportArguments a;
  bool have_path = false;
  bool options_done = false;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg(argv[i]);
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      if (have_path) return usage("more than one candidate given");
      a.path = arg;
      have_path = true;
      continue;
    }
    std::optional<std::string_view> value;
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      a.kind = ReportArguments::Kind::help;
      return a;
    } else if (arg == "--version") {
      a.kind = ReportArguments::Kind::version;
      return a;
    } else if (arg == "--json") {
      a.json = true;
    } else if (option_value(arg, "--holes", &i, argc, argv, &value)) {
      if (!value) return usage("option --holes needs a number");
      const std::optional<u128> n = parse_decimal(*value);
      if (!n || *n > SIZE_MAX) {
        return usage("option --holes needs a nonnegative integer, not '" + std::string(*value) +
                     "'");
      }
      a.holes = static_cast<size_t>(*n);  // exact: at most SIZE_MAX
    } else if (option_value(arg, "--svg", &i, argc, argv, &value)) {
      if (!value || value->empty()) return usage("option --svg needs a file name");
      a.svg = value;
    } else {
      return usage("unknown option '" + std::string(arg) + "'");
    }
  }
  if (!have_path) return usage("no candidate given");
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
  --json         print the report as JSON (schema version 1)
  --holes N      list at most N holes and hole classes (default 10)
  --svg FILE     also draw the report as an SVG picture into FILE
  -h, --help     print this help and exit
  --version      print the version and exit

Exit status: 0 when the candidate passes, 1 when it fails (the report says why),
2 for a wrong command line, 101 when no report could be made.
)";
  return s;
}

std::string report_version_text() {
  return std::string(REPORT_COMMAND) + " " + std::to_string(AMBERLODE_VERSION_MAJOR) + "." +
         std::to_string(AMBERLODE_VERSION_MINOR) + "." + std::to_string(AMBERLODE_VERSION_PATCH) +
         "\n";
}

}  // namespace amberlode

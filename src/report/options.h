// The command line of amberlode-report: its options, read through the process layer's
// option table (process/options.h), then exactly one candidate path.
#pragma once

#include <amberlode/certificate.h>
#include <amberlode/report.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace amberlode {

// The command's own name, in its messages.
inline constexpr std::string_view REPORT_COMMAND = "amberlode-report";

struct ReportArguments {
  enum class Kind {
    run,           // report on `path`
    help,          // --help: print the help text
    version,       // --version
    usage,         // a wrong command line: `reason` says what is wrong
    invalid_utf8,  // an argument is not UTF-8: `reason` is the internal report
  };
  Kind kind = Kind::run;
  std::string_view path;
  bool json = false;
  // --holes, --period-limit, --work-budget and --figures; the library's defaults.
  ReportOptions options;
  std::optional<std::string_view> svg;
  // --certificate FILE, and its --leaf bound (the library's default unless given).
  std::optional<std::string_view> certificate;
  uint64_t leaf_bound = CertificateOptions{}.leaf_bound;
  bool leaf_given = false;  // --leaf was given: it needs --certificate
  // --coq FILE: the verdict as a Coq theorem with its proof.
  std::optional<std::string_view> coq;
  std::string reason;
};

// Reads the arguments. Not reentrant: getopt_long keeps its state in globals, which this
// resets on every call.
ReportArguments read_report_arguments(int argc, const char* const* argv);

// What goes to standard error for a wrong command line: the reason, the usage line and a
// pointer to --help.
std::string report_usage_text(std::string_view reason);
// The text of --help, and of --version.
std::string report_help_text();
std::string report_version_text();

}  // namespace amberlode

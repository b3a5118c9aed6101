// The command line of amberlode-search, read through the process layer's option table
// (process/options.h): the options, then the moduli as operands, or --divisors, or the
// classes of a candidate file (--from, --minimize).
#pragma once

#include <amberlode/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amberlode::find {

// The command's own name, in its messages.
inline constexpr std::string_view SEARCH_COMMAND = "amberlode-search";

struct SearchCommand {
  enum class Kind {
    run,           // search for `moduli`, or for the classes of `from_path` / `minimize_path`
    help,          // --help
    version,       // --version
    usage,         // a wrong command line: `reason` says what is wrong
    invalid_utf8,  // an argument is not UTF-8: `reason` is the internal report
  };
  Kind kind = Kind::run;
  std::string reason;
  // Distinct, each at least 2, increasing, their period within `period_limit`; empty when
  // the classes come from a file, whose moduli check_moduli then admits.
  std::vector<u128> moduli;
  std::string from_path;      // --from: the candidate whose moduli and residues start it
  std::string minimize_path;  // --minimize: the candidate whose classes are thinned
  std::string method = "auto";
  uint64_t seed = 0;
  double time_limit = 0;  // seconds; 0 for none
  std::string proof_path;
  std::string best_path;
  std::string certificate_path;
  uint32_t part = 0;  // --split I/N, numbered from 1 on the command line
  uint32_t parts = 1;
  u128 period_limit = DEFAULT_PERIOD_LIMIT;
  uint32_t jobs = 0;  // 0: the CPUs the process may use
  bool json = false;
  bool progress = false;
  bool quiet = false;
};

// Reads the arguments, argv[0] the program's name. Not reentrant: getopt_long keeps its
// state in globals, which this resets on every call.
SearchCommand read_search_command(int argc, const char* const* argv);

// Why `moduli` cannot be searched under `period_limit` (a repeat, a modulus below 2, a
// period above the limit), or nothing when they can.
std::optional<std::string> check_moduli(std::span<const u128> moduli, u128 period_limit);

// What goes to standard error for a wrong command line, and the texts of --help and
// --version.
std::string search_usage_text(std::string_view reason);
std::string search_help_text();
std::string search_version_text();

}  // namespace amberlode::find

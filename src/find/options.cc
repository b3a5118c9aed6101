// The options of amberlode-search: its rows of the option table, what each sets, and the
// moduli they ask for.
#include "find/options.h"

#include <algorithm>
#include <cstdlib>

#include "base/arith.h"
#include "base/factor.h"
#include "candidate/number.h"
#include "process/options.h"

namespace amberlode::find {

namespace {

constexpr std::string_view USAGE =
    "usage: amberlode-search [options] N1 N2 ...\n"
    "       amberlode-search [options] --divisors L [--least M]\n"
    "       amberlode-search [options] --from FILE | --minimize FILE";

constexpr uint64_t MAX_JOBS = 1024;
constexpr uint64_t MAX_PARTS = 1000000;
constexpr double MAX_SECONDS = 1e9;

bool is_method(std::string_view text) {
  return text == "auto" || text == "greedy" || text == "local" || text == "exact";
}

// A number of seconds above 0, in the notation of strtod, up to MAX_SECONDS.
std::optional<double> seconds(std::string_view text) {
  const std::string copy(text);  // strtod needs the text ended by a NUL
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (copy.empty() || *end != '\0' || !(value > 0) || value > MAX_SECONDS) return std::nullopt;
  return value;
}
bool is_seconds(std::string_view text) { return seconds(text).has_value(); }

// "I/N" with 1 <= I <= N <= MAX_PARTS.
struct Split {
  uint32_t part;
  uint32_t parts;
};
std::optional<Split> split(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<u128> part = parse_decimal(text.substr(0, slash));
  const std::optional<u128> parts = parse_decimal(text.substr(slash + 1));
  if (!part || !parts || *parts == 0 || *parts > MAX_PARTS || *part == 0 || *part > *parts) {
    return std::nullopt;
  }
  // Exact: both are at most MAX_PARTS.
  return Split{static_cast<uint32_t>(*part), static_cast<uint32_t>(*parts)};
}
bool is_split(std::string_view text) { return split(text).has_value(); }

// The rows of the table, in the order of --help.
enum Row : size_t {
  DIVISORS,
  LEAST,
  FROM,
  MINIMIZE,
  METHOD,
  JOBS,
  SEED,
  TIME_LIMIT,
  PROOF,
  BEST,
  CERTIFICATE,
  SPLIT,
  PERIOD_LIMIT,
  JSON,
  PROGRESS,
  QUIET,
};
using Value = OptionSpec::Value;
constexpr OptionSpec ROWS[] = {
    {.name = "divisors",
     .value = Value::number,
     .help = "the moduli are the divisors of N that are at least --least",
     .least = 1,
     .most = UINT64_MAX},
    {.name = "least",
     .value = Value::number,
     .help = "with --divisors: the least modulus",
     .default_text = "2",
     .least = 2,
     .most = UINT64_MAX},
    {.name = "from",
     .value = Value::file,
     .help = "the moduli of the candidate FILE, its residues the start of the search"},
    {.name = "minimize",
     .value = Value::file,
     .help = "the fewest classes of the candidate FILE, residues kept, that still cover"},
    {.name = "method",
     .value = Value::list,
     .help = "auto, greedy, local or exact",
     .default_text = "auto",
     .accepts = is_method,
     .needs = "auto, greedy, local or exact",
     .missing = "a method",
     .placeholder = "METHOD"},
    {.name = "jobs",
     .value = Value::number,
     .help = "run a portfolio of N searches on N threads (default: the usable CPUs)",
     .least = 1,
     .most = MAX_JOBS},
    {.name = "seed",
     .value = Value::number,
     .help = "breaks ties in the search; the same seed and --jobs 1 give the same answer",
     .default_text = "0",
     .most = UINT64_MAX},
    {.name = "time-limit",
     .value = Value::list,
     .help = "stop after S seconds with the best family so far (status 4)",
     .accepts = is_seconds,
     .needs = "a number of seconds above 0",
     .missing = "a number of seconds",
     .placeholder = "S"},
    {.name = "proof",
     .value = Value::file,
     .help = "when none exists, write the refutation to FILE"},
    {.name = "best",
     .value = Value::file,
     .help = "when stopped, write the best family so far to FILE"},
    {.name = "certificate",
     .value = Value::file,
     .help = "when found, write the certificate of the cover to FILE"},
    {.name = "split",
     .value = Value::list,
     .help = "search the I-th of N disjoint parts of the search tree",
     .accepts = is_split,
     .needs = "I/N with 1 <= I <= N <= 1000000",
     .missing = "I/N",
     .placeholder = "I/N"},
    {.name = "period-limit",
     .value = Value::number,
     .help = "refuse a common period above N, up to 18446744073709551615",
     .default_text = "100000000",
     .least = 1,
     .most = UINT64_MAX},
    {.name = "json", .help = "print the answer as one JSON object on standard output"},
    {.name = "progress", .help = "write a line of progress on standard error once a second"},
    {.name = "quiet", .help = "write nothing on standard error but errors"},
};

// Takes one option into `*c`; its value is already known to be fit.
void take(const OptionUse& use, SearchCommand* c, std::optional<u128>* divisors, u128* least) {
  switch (use.row) {
    case DIVISORS:
      *divisors = use.number;
      break;
    case LEAST:
      *least = use.number;
      break;
    case FROM:
      c->from_path = use.text;
      break;
    case MINIMIZE:
      c->minimize_path = use.text;
      break;
    case METHOD:
      c->method = use.text;
      break;
    case JOBS:
      c->jobs = static_cast<uint32_t>(use.number);  // exact: at most MAX_JOBS
      break;
    case SEED:
      c->seed = static_cast<uint64_t>(use.number);  // exact: at most 2^64 - 1
      break;
    case TIME_LIMIT:
      c->time_limit = *seconds(use.text);
      break;
    case PROOF:
      c->proof_path = use.text;
      break;
    case BEST:
      c->best_path = use.text;
      break;
    case CERTIFICATE:
      c->certificate_path = use.text;
      break;
    case SPLIT: {
      const Split s = *split(use.text);
      c->part = s.part - 1;
      c->parts = s.parts;
      break;
    }
    case PERIOD_LIMIT:
      c->period_limit = use.number;
      break;
    case JSON:
      c->json = true;
      break;
    case PROGRESS:
      c->progress = true;
      break;
    case QUIET:
      c->quiet = true;
      break;
    default:
      break;
  }
}

// The divisors of `n` (below 2^64) that are at least `least`, increasing, from the prime
// powers of `n`: at most about 10^5 of them, however large `n` is.
std::vector<u128> divisors_from(uint64_t n, u128 least) {
  std::vector<uint64_t> all = {1};
  for (const PrimePower& p : factor_u64(n)) {
    const size_t before = all.size();
    uint64_t power = 1;
    for (unsigned e = 1; e <= p.exponent; ++e) {
      power *= p.prime;  // exact: a divisor of n
      for (size_t i = 0; i < before; ++i) all.push_back(all[i] * power);
    }
  }
  std::sort(all.begin(), all.end());
  std::vector<u128> moduli;
  for (const uint64_t d : all) {
    if (d >= least) moduli.push_back(d);
  }
  return moduli;
}

SearchCommand usage(std::string reason) {
  SearchCommand c;
  c.kind = SearchCommand::Kind::usage;
  c.reason = std::move(reason);
  return c;
}

// The moduli of the operands and of --divisors, once the options are taken.
SearchCommand with_moduli(SearchCommand c, std::span<const std::string_view> operands,
                          std::optional<u128> divisors, u128 least) {
  const int sources = (!operands.empty() || divisors ? 1 : 0) + (c.from_path.empty() ? 0 : 1) +
                      (c.minimize_path.empty() ? 0 : 1);
  if (sources > 1 || (!operands.empty() && divisors)) {
    return usage("give the moduli, --divisors, --from or --minimize, only one of them");
  }
  if (!c.from_path.empty() || !c.minimize_path.empty()) return c;
  if (divisors) {
    if (*divisors > c.period_limit) {
      return usage("the period " + to_decimal(*divisors) + " is above the period limit " +
                   to_decimal(c.period_limit));
    }
    // Exact: the period limit is below 2^64.
    c.moduli = divisors_from(static_cast<uint64_t>(*divisors), least);
    if (c.moduli.empty()) return usage("no divisor of the period is at least --least");
    return c;
  }
  if (operands.empty()) return usage("no moduli given");
  for (const std::string_view text : operands) {
    const std::optional<u128> n = parse_decimal(text);
    if (!n) return usage("modulus '" + std::string(text) + "' is not a number");
    c.moduli.push_back(*n);
  }
  if (std::optional<std::string> why = check_moduli(c.moduli, c.period_limit)) {
    return usage(std::move(*why));
  }
  std::sort(c.moduli.begin(), c.moduli.end());
  return c;
}

}  // namespace

std::optional<std::string> check_moduli(std::span<const u128> moduli, u128 period_limit) {
  if (moduli.empty()) return "no moduli given";
  std::vector<u128> sorted(moduli.begin(), moduli.end());
  std::sort(sorted.begin(), sorted.end());
  if (sorted.front() < 2) return "a modulus must be at least 2, not " + to_decimal(sorted.front());
  if (auto it = std::adjacent_find(sorted.begin(), sorted.end()); it != sorted.end()) {
    return "modulus " + to_decimal(*it) + " is given twice";
  }
  u128 period = 1;
  for (const u128 n : sorted) {
    const std::optional<u128> next = lcm_u128(period, n);
    if (!next || *next > period_limit) {
      return "the period of the moduli is above the period limit " + to_decimal(period_limit);
    }
    period = *next;
  }
  return std::nullopt;
}

SearchCommand read_search_command(int argc, const char* const* argv) {
  const CommandLine line = read_command_line(argc, argv, ROWS, "moduli", Operands::any);
  SearchCommand c;
  switch (line.kind) {
    case CommandLine::Kind::run:
      break;
    case CommandLine::Kind::help:
      c.kind = SearchCommand::Kind::help;
      return c;
    case CommandLine::Kind::version:
      c.kind = SearchCommand::Kind::version;
      return c;
    case CommandLine::Kind::usage:
      return usage(line.reason);
    case CommandLine::Kind::invalid_utf8:
      c.kind = SearchCommand::Kind::invalid_utf8;
      c.reason = line.reason;
      return c;
  }
  std::optional<u128> divisors;
  u128 least = 2;
  for (const OptionUse& use : line.uses) take(use, &c, &divisors, &least);
  return with_moduli(std::move(c), line.operands, divisors, least);
}

std::string search_usage_text(std::string_view reason) {
  return usage_text(SEARCH_COMMAND, USAGE, reason);
}

std::string search_help_text() {
  std::string s(USAGE);
  s += R"(

Finds residues for the moduli whose classes cover the integers and prints them as a
candidate file that amberlode passes, or proves that no residues do.

Options:
)";
  s += option_help(ROWS);
  s += R"(
A long option may be abbreviated to any prefix that names it alone.

Exit status: 0 when a cover is found, 1 when none exists, 2 for a wrong command line,
4 when stopped before either, 101 when the run itself fails.
)";
  return s;
}

std::string search_version_text() { return version_text(SEARCH_COMMAND); }

}  // namespace amberlode::find

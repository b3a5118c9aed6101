// The options of amberlode-search and the moduli of its command line.
#include "find/options.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "base/arith.h"
#include "candidate/number.h"

namespace amberlode::find {

namespace {

constexpr u128 MAX_JOBS = 1024;

struct Option {
  const char* name;
  const char* value;  // the placeholder of its value, or nullptr for a flag
  const char* help;
};

constexpr Option OPTIONS[] = {
    {"--divisors", "L", "the moduli are the divisors of L that are at least --least"},
    {"--least", "M", "with --divisors: the least modulus (default 2)"},
    {"--method", "METHOD", "auto, greedy, local or exact (default auto)"},
    {"--jobs", "N", "run a portfolio of N searches on N threads (default: the usable CPUs)"},
    {"--seed", "N", "breaks ties in the search; the same seed gives the same answer"},
    {"--time-limit", "S", "stop after S seconds with the best family so far (status 4)"},
    {"--proof", "FILE", "when none exists, write the refutation to FILE"},
    {"--best", "FILE", "when stopped, write the best family so far to FILE"},
    {"--certificate", "FILE", "when found, write the certificate of the cover to FILE"},
    {"--split", "I/N", "search the I-th of N disjoint parts of the search tree"},
    {"--period-limit", "N", "the largest period accepted (default 100000000)"},
    {"--progress", nullptr, "write a line of progress on standard error once a second"},
    {"--quiet", nullptr, "write nothing on standard error but errors"},
    {"--help", nullptr, "print this help and exit"},
    {"--version", nullptr, "print the version and exit"},
};

std::optional<u128> number(std::string_view text) {
  if (text.empty() || text.size() > 39 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return parse_decimal(text);
}

SearchCommand usage(std::string reason) {
  SearchCommand command;
  command.kind = SearchCommand::Kind::usage;
  command.reason = std::move(reason);
  return command;
}

}  // namespace

std::string search_help() {
  std::string text =
      "usage: amberlode-search [options] N1 N2 ...\n"
      "       amberlode-search [options] --divisors L [--least M]\n"
      "Finds residues for the moduli whose classes cover the integers (status 0), proves\n"
      "that none do (status 1), or stops (status 4); 2 for a wrong command line.\n\n";
  for (const Option& option : OPTIONS) {
    std::string head = std::string("  ") + option.name;
    if (option.value != nullptr) head += std::string(" ") + option.value;
    head.resize(std::max<size_t>(head.size() + 1, 24), ' ');
    text += head + option.help + "\n";
  }
  return text;
}

SearchCommand read_search_command(const std::vector<std::string>& args) {
  SearchCommand command;
  std::optional<u128> divisors;
  u128 least = 2;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (!options || arg.empty() || arg[0] != '-') {
      std::optional<u128> n = number(arg);
      if (!n) return usage("modulus '" + std::string(arg) + "' is not a number");
      command.moduli.push_back(*n);
      continue;
    }
    std::string_view name = arg.substr(0, arg.find('='));
    const Option* option = nullptr;
    for (const Option& o : OPTIONS) {
      if (name == o.name) option = &o;
    }
    if (option == nullptr) return usage("unknown option " + std::string(name));
    std::string value;
    if (option->value != nullptr) {
      if (arg.find('=') != std::string_view::npos) {
        value = std::string(arg.substr(arg.find('=') + 1));
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return usage(std::string(name) + " needs a value");
      }
    } else if (arg.find('=') != std::string_view::npos) {
      return usage(std::string(name) + " takes no value");
    }
    auto bad = [&](const char* what) {
      return usage(std::string(name) + " needs " + what + ", not '" + value + "'");
    };
    if (name == "--help") {
      command.kind = SearchCommand::Kind::help;
      return command;
    } else if (name == "--version") {
      command.kind = SearchCommand::Kind::version;
      return command;
    } else if (name == "--quiet") {
      command.quiet = true;
    } else if (name == "--divisors") {
      divisors = number(value);
      if (!divisors || *divisors == 0 || *divisors > U128_MAX / 2) return bad("a number from 1");
    } else if (name == "--least") {
      std::optional<u128> m = number(value);
      if (!m) return bad("a number");
      least = *m;
    } else if (name == "--method") {
      if (value != "auto" && value != "greedy" && value != "local" && value != "exact") {
        return bad("auto, greedy, local or exact");
      }
      command.method = value;
    } else if (name == "--jobs") {
      std::optional<u128> jobs = number(value);
      if (!jobs || *jobs == 0 || *jobs > MAX_JOBS) return bad("a number from 1 to 1024");
      command.jobs = static_cast<uint32_t>(*jobs);
    } else if (name == "--progress") {
      command.progress = true;
    } else if (name == "--seed") {
      std::optional<u128> seed = number(value);
      if (!seed || *seed > UINT64_MAX) return bad("a number below 2^64");
      command.seed = static_cast<uint64_t>(*seed);
    } else if (name == "--time-limit") {
      char* end = nullptr;
      double seconds = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 1e9) {
        return bad("a number of seconds above 0");
      }
      command.time_limit = seconds;
    } else if (name == "--proof") {
      command.proof_path = value;
    } else if (name == "--best") {
      command.best_path = value;
    } else if (name == "--certificate") {
      command.certificate_path = value;
    } else if (name == "--split") {
      size_t slash = value.find('/');
      std::optional<u128> part = number(std::string_view(value).substr(0, slash));
      std::optional<u128> parts = slash == std::string::npos
                                      ? std::nullopt
                                      : number(std::string_view(value).substr(slash + 1));
      if (!part || !parts || *parts == 0 || *parts > 1000000 || *part == 0 || *part > *parts) {
        return bad("I/N with 1 <= I <= N <= 1000000");
      }
      command.part = static_cast<uint32_t>(*part - 1);
      command.parts = static_cast<uint32_t>(*parts);
    } else if (name == "--period-limit") {
      std::optional<u128> limit = number(value);
      if (!limit || *limit == 0 || *limit > UINT64_MAX) return bad("a number from 1 to 2^64 - 1");
      command.period_limit = *limit;
    }
  }
  if (divisors) {
    if (!command.moduli.empty()) return usage("give the moduli or --divisors, not both");
    if (least < 2) return usage("--least needs a number from 2");
    // Trial division up to the square root: --divisors is for periods a search can take,
    // which the period limit bounds below 2^64.
    if (*divisors > command.period_limit) {
      return usage("the period " + to_decimal(*divisors) + " is above the period limit " +
                   to_decimal(command.period_limit));
    }
    std::vector<u128> small, large;
    for (u128 d = 1; d * d <= *divisors; ++d) {
      if (*divisors % d != 0) continue;
      small.push_back(d);
      if (d * d != *divisors) large.push_back(*divisors / d);
    }
    small.insert(small.end(), large.rbegin(), large.rend());
    for (u128 d : small) {
      if (d >= least) command.moduli.push_back(d);
    }
    if (command.moduli.empty()) return usage("no divisor of the period is at least --least");
  }
  if (command.moduli.empty()) return usage("no moduli given");
  std::vector<u128> sorted = command.moduli;
  std::sort(sorted.begin(), sorted.end());
  if (sorted.front() < 2)
    return usage("a modulus must be at least 2, not " + to_decimal(sorted.front()));
  if (auto it = std::adjacent_find(sorted.begin(), sorted.end()); it != sorted.end()) {
    return usage("modulus " + to_decimal(*it) + " is given twice");
  }
  u128 period = 1;
  for (u128 n : sorted) {
    std::optional<u128> next = lcm_u128(period, n);
    if (!next || *next > command.period_limit) {
      return usage("the period of the moduli is above the period limit " +
                   to_decimal(command.period_limit));
    }
    period = *next;
  }
  command.moduli = sorted;
  return command;
}

}  // namespace amberlode::find

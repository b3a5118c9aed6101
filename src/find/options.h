// The command line of amberlode-search: the options in one table that the parser and
// --help read, and the moduli they ask for.
#pragma once

#include <amberlode/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace amberlode::find {

struct SearchCommand {
  enum class Kind { run, help, version, usage };
  Kind kind = Kind::run;
  std::string reason;  // with usage: what is wrong
  std::vector<u128> moduli;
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
  bool progress = false;
  bool quiet = false;
};

// Reads the arguments after the program name.
SearchCommand read_search_command(const std::vector<std::string>& args);

// The text of --help, from the option table.
std::string search_help();

}  // namespace amberlode::find

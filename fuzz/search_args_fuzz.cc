// Fuzz target: the command line of amberlode-search. The input is the arguments, split at
// NUL bytes. Whatever they are, reading them ends (no hang, however large a --divisors
// period or however many moduli) with a help, a version, a refusal that says why, or
// moduli that keep the command's rule: distinct, increasing, each at least 2, their
// period within the period limit; a split part within its parts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/arith.h"
#include "find/options.h"
#include "fuzz_support.h"

namespace amberlode::fuzz {
namespace {

// Enough for every option with its value and some moduli; longer inputs only repeat.
constexpr size_t MAX_ARGUMENTS = 64;

void check_command(const find::SearchCommand& c) {
  using Kind = find::SearchCommand::Kind;
  if (c.kind == Kind::usage || c.kind == Kind::invalid_utf8) {
    require(!c.reason.empty(), "a refusal says why");
    return;
  }
  if (c.kind != Kind::run) return;
  require(c.parts >= 1 && c.part < c.parts, "the split part is within its parts");
  require(c.time_limit >= 0, "the time limit is a number of seconds");
  if (!c.from_path.empty() || !c.minimize_path.empty()) {
    require(c.moduli.empty(), "a file's classes come with no moduli of the command line");
    return;
  }
  require(!c.moduli.empty(), "a run has moduli");
  u128 period = 1;
  for (size_t i = 0; i < c.moduli.size(); ++i) {
    require(c.moduli[i] >= 2, "each modulus is at least 2");
    require(i == 0 || c.moduli[i - 1] < c.moduli[i], "the moduli are distinct and increasing");
    const std::optional<u128> next = lcm_u128(period, c.moduli[i]);
    require(next && *next <= c.period_limit, "the period is within the period limit");
    period = *next;
  }
}

}  // namespace
}  // namespace amberlode::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace amberlode;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args = {"amberlode-search"};
  size_t start = 0;
  while (start <= bytes.size() && args.size() < fuzz::MAX_ARGUMENTS) {
    const size_t end = std::min(bytes.find('\0', start), bytes.size());
    args.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  fuzz::check_command(find::read_search_command(static_cast<int>(args.size()), argv.data()));
  return 0;
}

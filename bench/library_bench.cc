// The library in-process against the command spawned per candidate, on small candidates:
// what a search program pays per check either way.
#include <amberlode/amberlode.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string ERDOS = "12 5 2 0 3 0 4 1 6 5 12 7\n";
const std::vector<amberlode::ResidueClass> ERDOS_CLASSES = {
    {2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
// A small candidate that fails in the sweep, and one that fails at admission.
const std::string UNCOVERED = "12 4 2 0 3 0 4 1 6 5\n";
const std::string REFUSED = "12 3 2 0 3 0 3 1\n";
// examples/least-modulus-6.txt: a minimal cover with least modulus 6, 53 classes, L = 5040.
const std::string LEAST_MODULUS_6 =
    "2520 53 6 4 7 6 8 1 9 5 10 3 12 6 14 7 15 6 16 7 18 8 20 7 21 15 24 13 28 24 30 9 35 5 "
    "36 2 40 35 42 18 45 11 48 31 56 0 60 24 63 29 70 58 72 53 80 19 84 12 90 29 105 30 112 28 "
    "120 91 126 74 140 72 144 143 168 165 180 71 210 45 240 139 252 236 280 117 315 65 336 84 "
    "360 317 420 177 504 308 560 95 630 254 720 539 840 717 1260 1145 1680 815 2520 605\n";

void text(benchmark::State& state, const std::string& candidate) {
  for (auto _ : state) benchmark::DoNotOptimize(amberlode::check_text(candidate));
  state.SetItemsProcessed(state.iterations());
}

void BM_CheckText_Erdos(benchmark::State& state) { text(state, ERDOS); }
void BM_CheckText_Uncovered(benchmark::State& state) { text(state, UNCOVERED); }
void BM_CheckText_Refused(benchmark::State& state) { text(state, REFUSED); }
void BM_CheckText_LeastModulus6(benchmark::State& state) { text(state, LEAST_MODULUS_6); }

void BM_CheckClasses_Erdos(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(amberlode::check_classes(12, ERDOS_CLASSES));
  }
  state.SetItemsProcessed(state.iterations());
}

// Every divisor from 5 of the period with the residue (d * d / 3 + 7) mod d: a search's
// family of fixed moduli, the same as bench/python_overhead.py makes.
std::vector<amberlode::ResidueClass> divisor_family(uint64_t period) {
  std::vector<amberlode::ResidueClass> family;
  for (uint64_t d = 5; d <= period; ++d) {
    // Exact: d <= 10^8, so d * d < 2^54.
    if (period % d == 0) family.push_back({d, (d * d / 3 + 7) % d});
  }
  return family;
}

bool never(void* /*context*/) { return false; }

// The check of divisor_family(range(0)), with a Cancel hook that never fires when
// range(1) is 1: what the polls cost.
void BM_CheckClasses_Divisors(benchmark::State& state) {
  const auto period = static_cast<uint64_t>(state.range(0));
  const std::vector<amberlode::ResidueClass> family = divisor_family(period);
  amberlode::CheckOptions options;
  if (state.range(1) != 0) options.cancel = {never, nullptr};
  for (auto _ : state) {
    benchmark::DoNotOptimize(amberlode::check_classes(period, family, options));
  }
  state.SetItemsProcessed(state.iterations());
}

// The report of the same families with the default figures, with and without the hook.
void BM_ReportClasses_Divisors(benchmark::State& state) {
  const auto period = static_cast<uint64_t>(state.range(0));
  const std::vector<amberlode::ResidueClass> family = divisor_family(period);
  amberlode::ReportOptions options;
  if (state.range(1) != 0) options.cancel = {never, nullptr};
  for (auto _ : state) {
    benchmark::DoNotOptimize(amberlode::report_classes(period, family, options));
  }
  state.SetItemsProcessed(state.iterations());
}

// One process per candidate, as a shell loop over files would do it.
void BM_SpawnCommand_Erdos(benchmark::State& state) {
  char path[] = "/tmp/amberlode-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0 || ::write(fd, ERDOS.data(), ERDOS.size()) < 0) {
    state.SkipWithError("cannot write the candidate file");
    return;
  }
  ::close(fd);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("amberlode"), path, nullptr};
  for (auto _ : state) {
    pid_t pid;
    if (::posix_spawn(&pid, AMBERLODE_BINARY, &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the command");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the command did not pass the candidate");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  ::unlink(path);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_CheckText_Erdos)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_CheckText_Uncovered);
BENCHMARK(BM_CheckText_Refused);
BENCHMARK(BM_CheckText_LeastModulus6);
BENCHMARK(BM_CheckClasses_Erdos)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_SpawnCommand_Erdos)->UseRealTime();
BENCHMARK(BM_CheckClasses_Divisors)
    ->ArgsProduct({{720720, 12252240, 99459360}, {0, 1}})
    ->ArgNames({"L", "hook"});
BENCHMARK(BM_ReportClasses_Divisors)
    ->ArgsProduct({{720720, 12252240, 99459360}, {0, 1}})
    ->ArgNames({"L", "hook"});

BENCHMARK_MAIN();

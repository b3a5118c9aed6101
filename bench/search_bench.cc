// The search state beside the one-shot routes on the same families: building the state,
// delta, move and gains (medians and maxima over random classes and residues, timed one
// call at a time; gains through the split for the moduli up to 4096), the one-call uncovered count,
// the check, and the report's coverage figures that a search paid for at every step before; then a
// local search of 10^6 steps.
#include <amberlode/amberlode.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "candidates.h"

namespace amberlode::bench {
namespace {

struct Family {
  std::string name;
  std::vector<ResidueClass> classes;
  u128 period;
};

Family of(const Candidate& c) { return {c.name, c.classes, c.period}; }

// The family of a local search (candidates.h).
Family local_family() { return {"LOCAL-720720", local_search_classes(), 720720}; }

// Erdős's cover with its last class replaced by the cover scaled into it, `levels` - 1
// times: a minimal cover of period 12^levels.
Family tower(int levels) {
  const std::vector<ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  std::vector<ResidueClass> classes = erdos;
  u128 period = 12;
  for (int l = 2; l <= levels; ++l) {
    classes = substitute_last(std::move(classes), erdos);
    period *= 12;
  }
  return {"tower/12^" + std::to_string(levels), classes, period};
}

SearchOptions options() {
  SearchOptions o;
  o.period_limit = UINT64_MAX;
  return o;
}

// Random classes and residues for the calls timed one by one.
std::vector<std::pair<size_t, u128>> random_steps(const SearchState& s, size_t count) {
  std::mt19937_64 rng(25);
  std::vector<std::pair<size_t, u128>> steps;
  for (size_t k = 0; k < count; ++k) {
    const size_t i = rng() % s.size();
    steps.emplace_back(i, static_cast<u128>(rng() % static_cast<uint64_t>(s.modulus(i))));
  }
  return steps;
}

// The median and the largest of the times `call(step)` takes, in microseconds, each after
// `before(step)`, untimed.
template <typename Call, typename Before = void (*)(size_t)>
void time_each(
    benchmark::State& state, size_t count, Call call, Before before = [](size_t) {}) {
  std::vector<double> us;
  for (auto _ : state) {
    us.clear();
    for (size_t k = 0; k < count; ++k) {
      before(k);
      const auto start = std::chrono::steady_clock::now();
      call(k);
      us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["max_us"] = us.back();
}

void construct(benchmark::State& state, const Family* f) {
  uint64_t bytes = 0;
  for (auto _ : state) {
    const SearchState s(f->classes, options());
    bytes = s.count_bytes();
    benchmark::DoNotOptimize(s.uncovered());
  }
  state.counters["count_bytes"] = static_cast<double>(bytes);
}

void delta(benchmark::State& state, const Family* f, size_t calls) {
  const SearchState s(f->classes, options());
  const auto steps = random_steps(s, calls);
  time_each(state, calls,
            [&](size_t k) { benchmark::DoNotOptimize(s.delta(steps[k].first, steps[k].second)); });
}

void move(benchmark::State& state, const Family* f, size_t calls) {
  SearchState s(f->classes, options());
  const auto steps = random_steps(s, calls);
  time_each(state, calls, [&](size_t k) { s.move(steps[k].first, steps[k].second); });
}

// gains(i) of every class in turn, each called twice and the second call timed: the
// first call of a size larger than any before it also pays the page faults of its result
// (8 bytes a residue of n_i), which "cold_max_us" gives.
void gains(benchmark::State& state, const Family* f) {
  const SearchState s(f->classes, options());
  double cold = 0;
  time_each(
      state, s.size(), [&](size_t i) { benchmark::DoNotOptimize(s.gains(i)); },
      [&](size_t i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(s.gains(i));
        cold = std::max(cold, std::chrono::duration<double, std::micro>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
      });
  state.counters["cold_max_us"] = cold;
}

// gains(i) of every class of modulus up to 4096, through the split.
void short_gains(benchmark::State& state, const Family* f) {
  const SearchState s(f->classes, options());
  std::vector<size_t> short_ones;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.modulus(i) <= 4096) short_ones.push_back(i);
  }
  time_each(state, short_ones.size(),
            [&](size_t k) { benchmark::DoNotOptimize(s.gains(short_ones[k])); });
  state.counters["classes"] = static_cast<double>(short_ones.size());
}

void uncovered(benchmark::State& state, const Family* f) {
  for (auto _ : state) benchmark::DoNotOptimize(uncovered_count(f->classes, options()));
}

u128 cutoff_of(const Family& f) {
  u128 x = 0;
  for (const ResidueClass& c : f.classes) x = std::max(x, c.modulus);
  return x;
}

void check(benchmark::State& state, const Family* f) {
  const CheckOptions o{UINT64_MAX, DEFAULT_WORK_BUDGET};
  const u128 x = cutoff_of(*f);
  for (auto _ : state) benchmark::DoNotOptimize(check_classes(x, f->classes, o));
}

// The old route of a search step: the report's coverage figures.
void report_coverage(benchmark::State& state, const Family* f) {
  ReportOptions o;
  o.period_limit = UINT64_MAX;
  o.figures = Figures::coverage;
  const u128 x = cutoff_of(*f);
  for (auto _ : state) benchmark::DoNotOptimize(report_classes(x, f->classes, o));
}

// A local search of 10^6 steps: a random class and residue, moved when that does not
// leave more residues uncovered.
void local_search(benchmark::State& state, const Family* f) {
  u128 reached = 0;
  for (auto _ : state) {
    SearchState s(f->classes, options());
    std::mt19937_64 rng(1);
    for (int step = 0; step < 1000000; ++step) {
      const size_t i = rng() % s.size();
      const u128 a = rng() % static_cast<uint64_t>(s.modulus(i));
      if (s.delta(i, a) <= 0) s.move(i, a);
    }
    reached = s.uncovered();
  }
  state.counters["uncovered"] = static_cast<double>(reached);
  state.counters["start"] = static_cast<double>(SearchState(f->classes, options()).uncovered());
}

}  // namespace
}  // namespace amberlode::bench

int main(int argc, char** argv) {
  using namespace amberlode;
  using namespace amberlode::bench;
  benchmark::Initialize(&argc, argv);
  const Candidate worst_family = worst();
  std::vector<Family> families = {local_family(), of(worst_family), of(big_pass()),
                                  of(late_fail())};
  for (const std::vector<uint64_t>& primes :
       std::vector<std::vector<uint64_t>>{{17}, {17, 19}, {17, 19, 29}}) {
    LiftedFamily l = lifted_worst(worst_family, primes);
    families.push_back({std::move(l.name), std::move(l.classes), l.period});
  }
  for (const int levels : {8, 12, 17}) families.push_back(tower(levels));
  for (const Family& f : families) {
    const char* n = f.name.c_str();
    const auto reg = [&](const std::string& what, auto fn) {
      return benchmark::RegisterBenchmark((what + "/" + n).c_str(), fn)
          ->Unit(benchmark::kMicrosecond);
    };
    const bool small = f.period <= 100000000;
    reg("construct", [&f](benchmark::State& s) { construct(s, &f); });
    reg("delta", [&f, small](benchmark::State& s) {
      delta(s, &f, small ? 2000 : 20);
    })->Iterations(1);
    reg("move", [&f, small](benchmark::State& s) {
      move(s, &f, small ? 2000 : 20);
    })->Iterations(1);
    if (f.period <= 1000000) {
      reg("gains", [&f](benchmark::State& s) { gains(s, &f); })->Iterations(1);
    } else {
      reg("gains-short", [&f](benchmark::State& s) { short_gains(s, &f); })->Iterations(1);
    }
    reg("uncovered_count", [&f](benchmark::State& s) { uncovered(s, &f); });
    reg("check", [&f](benchmark::State& s) { check(s, &f); });
    reg("report-coverage", [&f](benchmark::State& s) { report_coverage(s, &f); });
  }
  benchmark::RegisterBenchmark("local-search-1e6/LOCAL-720720",
                               [&families](benchmark::State& s) { local_search(s, &families[0]); })
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The report beside the check on the heavy families, the families of period up to 10^5,
// a local-search step and families beyond the command's limit: the check's own time, the
// marking analysis (up to 10^8), the counting split's analysis, and the whole library call
// with every figure, without the subfamily, and with the coverage figures alone.
#include <amberlode/amberlode.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "candidates.h"
#include "verify/count/analysis.h"
#include "verify/count/counter.h"
#include "verify/coverage.h"

namespace amberlode::bench {
namespace {

// 83160 = 2^3 3^3 5 7 11, a period below 10^5 with 128 divisors.
constexpr uint32_t SMALL_PERIOD = 83160;
constexpr uint64_t BUDGET = uint64_t{1} << 28;  // the default work budget

struct Family {
  std::string name;
  std::vector<ResidueClass> classes;
  u128 period;
};

Family of(const Candidate& c) { return {c.name, c.classes, c.period}; }

// The family of a local search (candidates.h): one step of it.
Family local_step() { return {"LOCAL-STEP", local_search_classes(), 720720}; }

// Towers of Erdős's cover (its last class replaced by the cover scaled into it, again and
// again: minimal covers of period 12^levels) and each without its last class.
void add_towers(std::vector<Family>* out) {
  const std::vector<ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  std::vector<ResidueClass> tower = erdos;
  u128 period = 12;
  for (int levels = 2; levels <= 17; ++levels) {
    tower = substitute_last(tower, erdos);
    period *= 12;
    if (levels != 8 && levels != 12 && levels != 17) continue;
    out->push_back({"tower/12^" + std::to_string(levels), tower, period});
    std::vector<ResidueClass> holed = tower;
    holed.pop_back();
    out->push_back({"tower-hole/12^" + std::to_string(levels), holed, period});
  }
}

// WORST lifted by `primes` (candidates.h).
Family lifted(const Candidate& worst, const std::vector<uint64_t>& primes) {
  LiftedFamily f = lifted_worst(worst, primes);
  return {std::move(f.name), std::move(f.classes), f.period};
}

ReportOptions options_for(Figures figures) {
  ReportOptions o;
  o.period_limit = UINT64_MAX;
  o.figures = figures;
  return o;
}

u128 cutoff_of(const Family& f) {
  u128 x = 0;
  for (const ResidueClass& c : f.classes) x = std::max(x, c.modulus);
  return x;
}

void check(benchmark::State& state, const Family* f) {
  const CheckOptions o{UINT64_MAX, BUDGET};
  const u128 x = cutoff_of(*f);
  for (auto _ : state) benchmark::DoNotOptimize(check_classes(x, f->classes, o));
}

void marking(benchmark::State& state, const Family* f) {
  for (auto _ : state) benchmark::DoNotOptimize(analyse_coverage(f->classes, f->period, 10));
}

void split(benchmark::State& state, const Family* f, const CoverageWanted& wanted) {
  bool answered = false;
  for (auto _ : state) {
    WorkBudget budget{BUDGET};
    const std::optional<Coverage> c =
        count_coverage(f->classes, static_cast<uint64_t>(f->period), 10, wanted, &budget);
    answered = c.has_value();
    benchmark::DoNotOptimize(c);
    state.counters["work"] = static_cast<double>(budget.spent);
  }
  state.counters["answered"] = answered;
}

// The uncovered count alone, as a local search asks for it at every step.
void uncovered(benchmark::State& state, const Family* f) {
  std::vector<WeightedClass> weighted;
  for (const ResidueClass& c : f->classes) {
    weighted.push_back({static_cast<uint64_t>(c.modulus), static_cast<uint64_t>(c.residue), 1});
  }
  for (auto _ : state) {
    WorkBudget budget{BUDGET};
    Counter counter(weighted, static_cast<uint64_t>(f->period), &budget);
    benchmark::DoNotOptimize(counter.uncovered());
  }
}

void report(benchmark::State& state, const Family* f, Figures figures) {
  const ReportOptions o = options_for(figures);
  const u128 x = cutoff_of(*f);
  bool analysed = false;
  for (auto _ : state) {
    const Report r = report_classes(x, f->classes, o);
    analysed = r.analysis == Analysis::analysed;
    benchmark::DoNotOptimize(r);
  }
  state.counters["analysed"] = analysed;
}

}  // namespace
}  // namespace amberlode::bench

int main(int argc, char** argv) {
  using namespace amberlode;
  using namespace amberlode::bench;
  benchmark::Initialize(&argc, argv);
  const Candidate worst_family = worst();
  std::vector<Family> families = {
      of(worst_family),
      of(late_fail()),
      of(early_fail()),
      of(big_pass()),
      of(all_divisor_cover("SMALL", SMALL_PERIOD)),
      of(all_divisor_cover("SMALL-LATE-FAIL", SMALL_PERIOD, SMALL_PERIOD - 1)),
      of(tiny()),
      local_step(),
  };
  for (const Candidate& c : adversarial()) families.push_back(of(c));
  add_towers(&families);
  for (const std::vector<uint64_t>& primes :
       std::vector<std::vector<uint64_t>>{{17}, {17, 19}, {17, 19, 29}}) {
    families.push_back(lifted(worst_family, primes));
  }
  const Figures no_subfamily = Figures::coverage | Figures::classes;
  for (const Family& f : families) {
    const char* n = f.name.c_str();
    const auto reg = [&](const std::string& what, auto fn) {
      benchmark::RegisterBenchmark((what + "/" + n).c_str(), fn)->Unit(benchmark::kMicrosecond);
    };
    reg("check", [&f](benchmark::State& s) { check(s, &f); });
    if (f.period <= 100000000) reg("marking", [&f](benchmark::State& s) { marking(s, &f); });
    reg("split", [&f](benchmark::State& s) { split(s, &f, CoverageWanted{}); });
    // The coverage figures alone, as the report asks for them with Figures::coverage.
    reg("split-coverage", [&f](benchmark::State& s) {
      CoverageWanted coverage;
      coverage.classes = false;
      coverage.subfamily = false;
      split(s, &f, coverage);
    });
    reg("uncovered", [&f](benchmark::State& s) { uncovered(s, &f); });
    // Every figure; the picture is a writer's (bench/writers_bench.cc).
    reg("report", [&f](benchmark::State& s) {
      report(s, &f, Figures::coverage | Figures::classes | Figures::subfamily);
    });
    reg("report-no-subfamily",
        [&f, no_subfamily](benchmark::State& s) { report(s, &f, no_subfamily); });
    reg("report-coverage", [&f](benchmark::State& s) { report(s, &f, Figures::coverage); });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The sweep benchmark: the fast sweep against the literal one on the heavy candidates
// (WORST, LATE-FAIL, EARLY-FAIL, BIG-PASS, TINY) and on greedy covers by every divisor of
// a range of periods. The literal method on a long period would take minutes, so above
// 10^6 it is timed on the first 1% of the residues only. Every run reports as counters
// the residues it sweeps (`residues`) and those a whole literal run sweeps
// (`full_residues`: up to and including the smallest hole, else the period), and
// bench/plot.py scales the literal time linearly by their ratio. Each fast run also
// reports the peak heap use of one sweep (`state_KiB`).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "candidates.h"
#include "oracle/marking_sweep.h"
#include "verify/sweep/block/block.h"
#include "verify/sweep/block/plan.h"
#include "verify/sweep/split/split.h"
#include "verify/sweep/sweep.h"
#include "verify/sweep_literal.h"

// Every heap allocation of the program is counted, so that the peak over one sweep, less
// what was live before it, is the heap state of that sweep.
namespace {
std::atomic<size_t> live_bytes{0};
std::atomic<size_t> peak_bytes{0};
}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const size_t now = live_bytes += malloc_usable_size(p);
  size_t peak = peak_bytes;
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  live_bytes -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace amberlode::bench {
namespace {

using Kind = SweepResult::Kind;

size_t heap_state_of_one_sweep(const Candidate& c) {
  const size_t before = live_bytes;
  peak_bytes = before;
  benchmark::DoNotOptimize(sweep_residues(c.classes, c.period));
  return peak_bytes - before;
}

// The residues a whole literal run sweeps: it stops at the smallest hole.
uint64_t full_residues(const Candidate& c) {
  const SweepResult r = sweep_residues(c.classes, c.period);
  return r.kind == Kind::uncovered ? static_cast<uint64_t>(r.residue) + 1 : c.period;
}

void counters(benchmark::State& state, const Candidate& c, uint64_t residues) {
  state.counters["period"] = c.period;
  state.counters["classes"] = static_cast<double>(c.classes.size());
  state.counters["residues"] = static_cast<double>(residues);
  state.counters["full_residues"] = static_cast<double>(full_residues(c));
}

// Today's block sweep alone, for the side-by-side figures.
void block(benchmark::State& state, const Candidate* c) {
  for (auto _ : state) benchmark::DoNotOptimize(run_sweep(plan_sweep(c->classes, c->period)));
  counters(state, *c, full_residues(*c));
}

// The split's own figures on the candidate: nodes and work, and whether it decided alone
// under the checker's budget (1) or gave way to the block sweep (0).
void split_counters(benchmark::State& state, const Candidate& c) {
  const SplitOutcome out =
      split_sweep(c.classes, c.period, std::vector<uint8_t>(c.classes.size(), 0),
                  default_split_budget(c.period, c.classes.size()));
  state.counters["split_nodes"] = static_cast<double>(out.nodes);
  state.counters["split_work"] = static_cast<double>(out.work);
  state.counters["split_decided"] = out.decided ? 1 : 0;
}

void fast(benchmark::State& state, const Candidate* c) {
  for (auto _ : state) benchmark::DoNotOptimize(sweep_residues(c->classes, c->period));
  counters(state, *c, full_residues(*c));
  state.counters["state_KiB"] = static_cast<double>(heap_state_of_one_sweep(*c)) / 1024;
  split_counters(state, *c);
}

// A plain byte-marking pass over the whole period (the test oracle's), which the library
// series is held against.
void marking(benchmark::State& state, const Candidate* c) {
  for (auto _ : state) benchmark::DoNotOptimize(oracle::marking_sweep(c->classes, c->period));
  counters(state, *c, full_residues(*c));
}

void literal(benchmark::State& state, const Candidate* c) {
  const uint64_t whole = full_residues(*c);
  const uint64_t residues = whole <= 1000000 ? whole : c->period / 100;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sweep_residues_literal_prefix(c->classes, residues));
  }
  counters(state, *c, std::min(residues, whole));
}

// Families beyond the command's limit, for the library's larger one: towers of Erdős's
// cover (the last class replaced by the cover scaled into it, again and again: minimal
// covers of period 12^levels), the same with Selfridge's cover of period 36 on top, and
// each without its last class (exactly that class is then uncovered).
struct Beyond {
  std::string name;
  std::vector<ResidueClass> classes;
  u128 period;
  SweepResult want;
};

std::vector<Beyond> beyond_families() {
  const std::vector<ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  const std::vector<ResidueClass> selfridge = {{2, 0},   {3, 1},   {4, 1},  {9, 3},
                                               {12, 11}, {18, 15}, {36, 27}};
  std::vector<Beyond> out;
  std::vector<ResidueClass> tower = erdos;
  u128 period = 12;
  for (int levels = 1; levels <= 17; ++levels) {
    if (levels > 1) {
      tower = substitute_last(tower, erdos);
      period *= 12;
    }
    if (period <= SAFETY_LIMIT && levels != 7) continue;
    const std::string l = std::to_string(levels);
    out.push_back({"tower/12^" + l, tower, period, {}});
    std::vector<ResidueClass> holed = tower;
    holed.pop_back();
    out.push_back({"tower-hole/12^" + l,
                   holed,
                   period,
                   {SweepResult::Kind::uncovered, tower.back().residue, 0}});
    if (levels <= 15) {
      out.push_back(
          {"tower-selfridge/12^" + l + "*36", substitute_last(tower, selfridge), period * 36, {}});
    }
  }
  return out;
}

// WORST lifted by `primes` (candidates.h): it covers, 0 mod 5 is its first class without a
// residue of its own, and the three before it each have one (witnessed when the benchmark
// starts).
Beyond lifted(const Candidate& worst, std::span<const uint64_t> primes) {
  LiftedFamily f = lifted_worst(worst, primes);
  return {
      std::move(f.name), std::move(f.classes), f.period, {SweepResult::Kind::not_essential, 0, 3}};
}

// Whether class j has a residue of its own among its first `tries` residues, by direct
// arithmetic.
bool has_witness(std::span<const ResidueClass> classes, size_t j, uint64_t tries) {
  for (uint64_t t = 0; t < tries; ++t) {
    const u128 r = classes[j].residue + classes[j].modulus * t;
    bool alone = true;
    for (size_t i = 0; i < classes.size() && alone; ++i) {
      alone = i == j || r % classes[i].modulus != classes[i].residue;
    }
    if (alone) return true;
  }
  return false;
}

void beyond(benchmark::State& state, const Beyond* b) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(sweep_residues_within(b->classes, b->period, uint64_t{1} << 30));
  }
  const SplitOutcome out = split_sweep(
      b->classes, static_cast<uint64_t>(b->period), std::vector<uint8_t>(b->classes.size(), 0),
      {uint64_t{1} << 30, uint64_t{1} << 30, uint64_t{1} << 30, uint64_t{1} << 17});
  state.counters["period"] = static_cast<double>(b->period);
  state.counters["classes"] = static_cast<double>(b->classes.size());
  state.counters["split_nodes"] = static_cast<double>(out.nodes);
  state.counters["split_work"] = static_cast<double>(out.work);
}

// Stops the program if a candidate does not give the verdict it is built to give.
void expect(const Candidate& c, const SweepResult& want) {
  const SweepResult got = sweep_residues(c.classes, c.period);
  if (got == want) return;
  std::fprintf(stderr, "sweep_bench: %s gives an unexpected verdict\n", c.name.c_str());
  std::exit(1);
}

}  // namespace
}  // namespace amberlode::bench

int main(int argc, char** argv) {
  using namespace amberlode;
  using namespace amberlode::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<Candidate> heavy;
  std::vector<Candidate> series;
  try {
    heavy = {worst(), late_fail(), early_fail(), big_pass(), tiny()};
    for (const uint32_t period :
         {12u, 120u, 720u, 5040u, 55440u, 720720u, 4324320u, 21621600u, 73513440u, WORST_PERIOD}) {
      series.push_back(all_divisor_cover("cover/" + std::to_string(period), period));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sweep_bench: %s\n", e.what());
    return 1;
  }
  // WORST covers everything, so the verdict names its first inessential class.
  const SweepResult worst_verdict = sweep_residues(heavy[0].classes, heavy[0].period);
  if (worst_verdict.kind != SweepResult::Kind::not_essential) {
    std::fprintf(stderr, "sweep_bench: WORST does not cover\n");
    return 1;
  }
  expect(heavy[1], {SweepResult::Kind::uncovered, WORST_PERIOD - 1, 0});
  expect(heavy[2], {SweepResult::Kind::uncovered, EARLY_HOLE, 0});
  expect(heavy[3], {});
  expect(heavy[4], {});
  for (const Candidate& c : series) {
    if (c.period <= 1000000) expect(c, sweep_residues_literal(c.classes, c.period));
  }
  std::printf("BIG-PASS: %zu classes, period %u, a minimal covering system\n",
              heavy[3].classes.size(), heavy[3].period);

  std::vector<Candidate> hard = adversarial();
  for (const Candidate& c : hard) expect(c, run_sweep(plan_sweep(c.classes, c.period)));
  for (const std::vector<Candidate>* group : {&heavy, &series, &hard}) {
    for (const Candidate& c : *group) {
      benchmark::RegisterBenchmark(("fast/" + c.name).c_str(), fast, &c)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("block/" + c.name).c_str(), block, &c)
          ->Unit(benchmark::kMillisecond);
      if (c.period <= 1000000) {
        benchmark::RegisterBenchmark(("marking/" + c.name).c_str(), marking, &c)
            ->Unit(benchmark::kMillisecond);
      }
      benchmark::RegisterBenchmark(("literal/" + c.name).c_str(), literal, &c)
          ->Unit(benchmark::kMillisecond);
    }
  }
  std::vector<Beyond> far = beyond_families();
  for (const std::vector<uint64_t>& primes :
       std::vector<std::vector<uint64_t>>{{17}, {17, 19}, {17, 19, 29}}) {
    far.push_back(lifted(heavy[0], primes));
    for (size_t j = 0; j < 3; ++j) {
      if (!has_witness(far.back().classes, j, 1000)) {
        std::fprintf(stderr, "sweep_bench: %s: class %zu has no witness\n", far.back().name.c_str(),
                     j);
        return 1;
      }
    }
  }
  for (const Beyond& b : far) {
    if (sweep_residues_within(b.classes, b.period, uint64_t{1} << 30) != b.want) {
      std::fprintf(stderr, "sweep_bench: %s gives an unexpected verdict\n", b.name.c_str());
      return 1;
    }
    benchmark::RegisterBenchmark(("beyond/" + b.name).c_str(), beyond, &b)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

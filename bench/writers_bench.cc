// The report's writers alone, on reports made once, and the picture's bins counted from the
// multiplicity of every residue: the heavy families and a family of period below 10^5.
#include <amberlode/amberlode.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "candidates.h"
#include "verify/picture.h"

namespace amberlode::bench {
namespace {

// 83160 = 2^3 3^3 5 7 11, a period below 10^5 with 128 divisors.
constexpr uint32_t SMALL_PERIOD = 83160;

const Candidate& candidate(int which) {
  static const Candidate all[] = {
      worst(),
      late_fail(),
      big_pass(),
      all_divisor_cover("SMALL", SMALL_PERIOD),
      all_divisor_cover("SMALL-LATE-FAIL", SMALL_PERIOD, SMALL_PERIOD - 1),
  };
  return all[which];
}

// The picture's bins alone, counted from the multiplicity of every residue.
void BM_CountPicture(benchmark::State& state) {
  const Candidate& c = candidate(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  std::vector<uint16_t> m(static_cast<size_t>(c.period), 0);
  for (const ResidueClass& k : c.classes) {
    for (auto r = static_cast<size_t>(k.residue); r < m.size();
         r += static_cast<size_t>(k.modulus)) {
      ++m[r];
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(count_picture(m));
}

// The writers alone, on a report made once: the picture, the JSON and the text.
void BM_ReportSvg(benchmark::State& state) {
  const Candidate& c = candidate(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  const Report r = report_classes(c.classes.back().modulus, c.classes);
  for (auto _ : state) benchmark::DoNotOptimize(report_svg(r));
}

void BM_ReportJsonAndText(benchmark::State& state) {
  const Candidate& c = candidate(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  const Report r = report_classes(c.classes.back().modulus, c.classes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(report_json(r, 1));
    benchmark::DoNotOptimize(report_summary(r));
  }
}

BENCHMARK(BM_CountPicture)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportSvg)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportJsonAndText)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace amberlode::bench

BENCHMARK_MAIN();

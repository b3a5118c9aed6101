// The picture's bins, counted from the multiplicity of every residue; see picture.h.
//
// Every value here is below 2^32: residues, bins and axis values are at most the period,
// which never exceeds PICTURE_LIMIT (10^8). The residues are read in order, in runs that
// stay in one bin, so each run is summed in registers and the bins are touched once a run.
#include "verify/picture.h"

#include <algorithm>

#include "base/factor.h"

namespace amberlode {

namespace {

// Fewer bins than this per axis, from a divisor, would make too coarse a picture: the axis
// is then cut into MAX_AXIS_BINS bins that differ by at most one value.
constexpr uint32_t MIN_EVEN_BINS = 16;

// Bins for an axis of `values` values: one per value when they fit, else the largest
// divisor of `values` that fits, so that every bin holds as many values as the next and
// periodic structure shows without seams; else MAX_AXIS_BINS nearly even bins.
uint32_t axis_bins(uint32_t values) {
  if (values <= MAX_AXIS_BINS) return values;
  for (uint32_t d = MAX_AXIS_BINS; d >= MIN_EVEN_BINS; --d) {
    if (values % d == 0) return d;
  }
  return MAX_AXIS_BINS;
}

// What a run of residues adds to its bin. `below_least` is one less than the least
// multiplicity of a covered residue, 0xFFFF when none is covered (0 - 1 wraps to 0xFFFF).
struct Run {
  uint64_t uncovered = 0;
  uint64_t total = 0;
  uint16_t below_least = 0xFFFF;
  uint16_t most = 0;
};

// Sums in 32 bits over chunks short enough to keep them exact (CHUNK * 65535 < 2^32), in
// a loop of plain operations that the compiler can vectorise.
constexpr uint32_t CHUNK = 1u << 16;

Run sum_run(const uint16_t* m, uint32_t n) {
  Run run;
  for (uint32_t start = 0; start < n; start += CHUNK) {
    const uint32_t end = std::min(n, start + CHUNK);
    uint32_t zeros = 0;
    uint32_t total = 0;
    uint16_t below_least = 0xFFFF;
    uint16_t most = 0;
    for (uint32_t i = start; i < end; ++i) {
      const uint16_t v = m[i];
      zeros += v == 0;
      total += v;
      below_least = std::min(below_least, static_cast<uint16_t>(v - 1));
      most = std::max(most, v);
    }
    run.uncovered += zeros;
    run.total += total;
    run.below_least = std::min(run.below_least, below_least);
    run.most = std::max(run.most, most);
  }
  return run;
}

void add_run(BinCount* bin, const Run& run, uint32_t n) {
  bin->residues += n;
  bin->uncovered += run.uncovered;
  bin->total += run.total;
  if (run.below_least != 0xFFFF) {
    bin->least = std::min<uint64_t>(bin->least, uint64_t{run.below_least} + 1);
  }
  bin->most = std::max<uint64_t>(bin->most, run.most);
}

// The first value of each bin of an axis, and the axis's end.
std::vector<uint32_t> bin_starts(uint32_t values, uint32_t bins) {
  std::vector<uint32_t> starts(bins + 1);
  for (uint32_t i = 0; i <= bins; ++i) starts[i] = bin_start(i, values, bins);
  return starts;
}

}  // namespace

uint32_t bin_start(uint32_t bin, uint32_t values, uint32_t bins) {
  // Exact in 64 bits: bin <= bins <= MAX_AXIS_BINS and values <= PICTURE_LIMIT.
  return static_cast<uint32_t>((uint64_t{bin} * values + bins - 1) / bins);
}

PictureData picture_layout(uint32_t period) {
  PictureData p;
  if (period <= LINE_LIMIT) {
    p.layout = PictureLayout::line;
    p.row_values = 1;
    p.column_values = period;
  } else {
    const std::vector<PrimePower> powers = factor_u64(period);
    if (powers.size() == 1) {
      // L = p^e: columns r mod p^ceil(e/2), which divides L, and rows r div that.
      uint32_t w = 1;
      while (uint64_t{w} * w < period) w *= static_cast<uint32_t>(powers[0].prime);
      p.layout = PictureLayout::power_grid;
      p.row_values = period / w;
      p.column_values = w;
    } else {
      // Coprime A <= B with A * B = L and A largest; a period up to 10^8 has at most 8
      // primes, so 256 subsets.
      uint32_t best = 1;
      for (uint32_t mask = 0; mask < (1u << powers.size()); ++mask) {
        uint64_t a = 1;
        for (size_t i = 0; i < powers.size(); ++i) {
          if (mask & (1u << i)) a *= powers[i].power;
        }
        if (a * a <= period && a > best) best = static_cast<uint32_t>(a);
      }
      p.layout = PictureLayout::grid;
      p.row_values = best;
      p.column_values = period / best;
    }
  }
  // The line has a bin for every residue.
  p.rows = axis_bins(p.row_values);
  p.columns = p.layout == PictureLayout::line ? period : axis_bins(p.column_values);
  return p;
}

namespace {

// The line and the prime-power grid: row q holds the residues q * W .. q * W + W - 1 in
// order (W = column_values), so each bin of a row is one run.
void count_rows(const uint16_t* m, PictureData* p, const std::vector<uint32_t>& rows,
                const std::vector<uint32_t>& cols) {
  uint32_t row_bin = 0;
  for (uint32_t q = 0; q < p->row_values; ++q) {
    if (q == rows[row_bin + 1]) ++row_bin;
    BinCount* line = &p->bins[size_t{row_bin} * p->columns];
    const uint16_t* row = m + size_t{q} * p->column_values;
    for (uint32_t j = 0; j < p->columns; ++j) {
      const uint32_t n = cols[j + 1] - cols[j];
      add_run(&line[j], sum_run(row + cols[j], n), n);
    }
  }
}

// The coprime grid: residue r = t * B + y (0 <= y < B) lies in row r mod A and column y.
// Through a block of B residues the row value x runs up by one a residue, wrapping at A,
// so a run ends where the column bin or the row bin changes.
void count_grid(const uint16_t* m, PictureData* p, const std::vector<uint32_t>& rows,
                const std::vector<uint32_t>& cols) {
  const uint32_t a = p->row_values;
  const uint32_t b = p->column_values;
  uint32_t x = 0;  // r mod A
  uint32_t x_bin = 0;
  for (uint32_t t = 0; t < a; ++t) {
    const uint16_t* block = m + size_t{t} * b;
    for (uint32_t j = 0; j < p->columns; ++j) {
      for (uint32_t y = cols[j]; y < cols[j + 1];) {
        const uint32_t n = std::min(cols[j + 1] - y, rows[x_bin + 1] - x);
        add_run(&p->bins[size_t{x_bin} * p->columns + j], sum_run(block + y, n), n);
        y += n;
        x += n;
        if (x == a) {
          x = 0;
          x_bin = 0;
        } else if (x == rows[x_bin + 1]) {
          ++x_bin;
        }
      }
    }
  }
}

}  // namespace

PictureData count_picture(std::span<const uint16_t> multiplicity) {
  const auto period = static_cast<uint32_t>(multiplicity.size());  // exact: <= PICTURE_LIMIT
  PictureData p = picture_layout(period);
  BinCount empty;
  empty.least = ~uint64_t{0};
  p.bins.assign(size_t{p.rows} * p.columns, empty);
  const std::vector<uint32_t> rows = bin_starts(p.row_values, p.rows);
  const std::vector<uint32_t> cols = bin_starts(p.column_values, p.columns);
  if (p.layout == PictureLayout::grid) {
    count_grid(multiplicity.data(), &p, rows, cols);
  } else {
    count_rows(multiplicity.data(), &p, rows, cols);
  }
  for (BinCount& bin : p.bins) {
    if (bin.uncovered == bin.residues) bin.least = 0;  // no covered residue
  }
  return p;
}

}  // namespace amberlode

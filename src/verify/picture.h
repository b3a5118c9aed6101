// The data a picture of the coverage is drawn from: the residues modulo L laid out on a
// line or a grid and gathered into a bounded number of bins, each with its residue count,
// uncovered count, least and largest multiplicity and the sum of its multiplicities. It is
// counted from the multiplicity of every residue, which the marking analysis holds, so the
// writer only draws: it marks nothing and factors nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode {

// Up to LINE_LIMIT residues the picture is a line, one bin per residue. Beyond, a grid of at
// most MAX_AXIS_BINS bins per axis. No picture is counted above PICTURE_LIMIT: that would
// take the marking of every residue, which only periods up to SAFETY_LIMIT are given.
inline constexpr uint32_t LINE_LIMIT = 2048;
inline constexpr uint32_t MAX_AXIS_BINS = 64;
inline constexpr u128 PICTURE_LIMIT = SAFETY_LIMIT;

enum class PictureLayout : uint8_t {
  none,        // no picture was counted
  line,        // row 0, column r: one row of L residues
  grid,        // row r mod row_values, column r mod column_values, coprime, product L
  power_grid,  // row r div column_values, column r mod column_values, for a prime power L
};

struct BinCount {
  uint64_t residues = 0;
  uint64_t uncovered = 0;
  uint64_t least = 0;  // the least multiplicity of a covered residue in the bin, else 0
  uint64_t most = 0;   // the largest multiplicity of a residue in the bin
  uint64_t total = 0;  // the sum of the multiplicities of its residues
  bool operator==(const BinCount&) const = default;
};

// The value y of a residue on an axis of `values` values (0 <= y < values) lies in bin
// y * bins / values; so bin i holds the values from ceil(i * values / bins) on.
struct PictureData {
  PictureLayout layout = PictureLayout::none;
  uint32_t row_values = 0;  // values of the row coordinate
  uint32_t column_values = 0;
  uint32_t rows = 0;  // bins per axis
  uint32_t columns = 0;
  std::vector<BinCount> bins;  // rows * columns, row by row
  bool operator==(const PictureData&) const = default;
};

// The layout of a picture of the period (1 <= period <= PICTURE_LIMIT), bins left empty.
PictureData picture_layout(uint32_t period);

// The picture counted from the multiplicity of each residue below the period (multiplicities
// above 65535 counted as 65535). Throws std::bad_alloc when memory runs out.
PictureData count_picture(std::span<const uint16_t> multiplicity);

// The first value of bin `bin` on an axis of `values` values in `bins` bins.
uint32_t bin_start(uint32_t bin, uint32_t values, uint32_t bins);

}  // namespace amberlode

// Where the split stops: a node whose period is at most its question's leaf period ends
// in a marking of its residues, whose marks stay in the first-level cache, where marking
// every residue costs less than another split. Every client of the split takes its leaf
// from here.
#pragma once

#include <cstdint>

namespace amberlode {

// Coverage and a residue of its own for each class: two bitsets of this many bits.
inline constexpr uint64_t LEAF_PERIOD = 4096;
// Coverage counted alone: one bitset, two kilobytes.
inline constexpr uint64_t COVERAGE_LEAF_PERIOD = 16384;
// Multiplicities and the residues each class alone covers: a count a residue.
inline constexpr uint64_t COUNT_LEAF_PERIOD = 2048;

}  // namespace amberlode

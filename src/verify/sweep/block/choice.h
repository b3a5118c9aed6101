// The cost model of the fast sweep and the choice of its periodic patterns: which periods
// D (divisors of the sweep period) get a pattern, so that the modeled time of laying the
// patterns over every block and hitting the remaining classes one residue at a time is
// least. The model steers speed only, never the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "verify/sweep/block/lattice.h"
#include "verify/sweep/block/plan.h"

namespace amberlode {

// Relative costs, in one unit: marking one residue of a class in a block (HIT), laying one
// word of a pattern over a block (WORD), and one stored bit of a pattern built before the
// sweep (BUILD). Fitted by hand to the sweep benchmark (bench/sweep_bench.cc) on the heavy
// candidates and the cover/L series: a hit is a dependent read-modify-write of a word, a
// laid word a funnel shift and an OR, a stored bit an eighth of a byte written once.
inline constexpr int64_t HIT_COST = 4;
inline constexpr int64_t WORD_COST = 2;
inline constexpr int64_t BUILD_COST = 1;

// The caps on a pattern's period under which choices are modeled, besides none. The greedy
// choice takes the pattern of the largest saving first, which may fill most of the memory
// budget; capped choices leave room for several medium patterns. A cap is kept only while
// it wins on some family of the benchmark series (2^20, 2^19 and 2^18 residues: 128, 64
// and 32 KiB per bitset), for each one costs a modeled choice in every plan.
inline constexpr uint32_t MODELED_PERIOD_CAPS[] = {UINT32_MAX, uint32_t{1} << 20, uint32_t{1} << 19,
                                                   uint32_t{1} << 18};

// The periods of the patterns of one choice, as lattice indices, and its modeled cost
// relative to no patterns at all (negative when the patterns save time).
struct PatternChoice {
  std::vector<size_t> periods;
  int64_t cost = 0;
};

// The cheapest modeled choice. `weight[d]` is the number of hits over the whole sweep of
// the class whose modulus sits at lattice index d (period / d), 0 where there is none.
PatternChoice choose_patterns(const DivisorLattice& lattice, const std::vector<uint64_t>& weight,
                              uint32_t period, const PlanOptions& options);

}  // namespace amberlode

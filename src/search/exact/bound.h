// The bound that prunes the exact search: the unused classes together cannot cover what
// is left. Each unused class covers at most the uncovered residues of its best allowed
// residue (at most L/n_j); when even the sum of those is below the uncovered count, no
// placement of them covers, and the branch is closed.
//
// A finer form looks at one prime p of L at a time. The residues split into p slices by
// their value mod p. An unused class whose modulus p does not divide meets every slice in
// L/(n_j p) residues, wherever it is placed; one whose modulus p divides lies in a single
// slice, where it covers at most L/n_j. So each slice s short of cover, with U_s
// uncovered and D_s = U_s - sum of L/(n_j p) over the first kind above 0, needs classes
// of the second kind of its own: no placement covers when the D_s add up to more than
// the second kind's L/n_j, or when more slices fall short than there are such classes.
#pragma once

#include <cstdint>
#include <span>

#include "search/exact/cover_state.h"

namespace amberlode::exact {

enum class BoundStrength {
  capacity,  // the sum of L/n_j over the unused classes that may take some residue
  gains,     // that, and then the sum of each unused class's best gain
  slices,    // that, and then the slices of each prime of L
};

// Why a node was closed, for the tracer: 0 for the sum of capacities or of best gains, or
// the prime whose slices fall short.
struct Closed {
  bool closed = false;
  uint32_t prime = 0;
};

// Whether the unused classes cannot cover the uncovered residues; `primes` are those of L.
Closed cannot_cover(const CoverState& state, BoundStrength strength,
                    std::span<const uint32_t> primes);

// The sums themselves, for tests and for the proof checker's arithmetic.
uint64_t capacity(const CoverState& state);
uint64_t best_gains(const CoverState& state);
bool slices_fall_short(const CoverState& state, uint32_t prime);

}  // namespace amberlode::exact

// The residue sweep used by the checker: decides coverage and essentiality of an
// admitted family over one full period, with exactly the results of the literal sweep.
//
// The algorithm (the block sweep):
//  1. Narrow the classes to 32 bits (exact once admitted) and factor the period into its
//     divisor lattice; find the first class inside an earlier one, never essential.
//  2. Choose periodic patterns on the lattice by a cost model: classes whose moduli all
//     divide one D are combined once into two bitsets of period D (covered at least once,
//     at least twice); the other classes wait in a calendar of single hits.
//  3. Sweep the period in blocks of 2^16 residues in increasing order: lay every pattern
//     over the block's two bitsets, then add the calendar's hits for the block.
//  4. The first residue in neither bitset is the smallest hole: the sweep ends there.
//  5. Residues in the first bitset only are covered once; each class not yet shown
//     essential looks for one of its residues there. Once every class before the first
//     known inessential one is shown essential, only coverage is kept.
//  6. All covered: the first class never shown essential, else a minimal cover.
//
// Reading order: class.h (a class as the sweep holds it), bits.h (word tiling), lattice.h
// (divisors of the period), containment.h, choice.h (cost model and pattern choice),
// pattern.h (periodic patterns), calendar.h (single hits), probe.h (essentiality), plan.h
// (the plan, made once), then sweep.cc (the run). Figures: bench/README.md.
#pragma once

#include <span>

#include "verify/residue_class.h"
#include "verify/sweep_result.h"

namespace amberlode {

// Same contract as sweep_residues_literal.
SweepResult sweep_residues(std::span<const ResidueClass> classes, u128 period);

}  // namespace amberlode

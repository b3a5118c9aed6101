// The marking sweep, a plain reference for every sweep of the checker: each class marks
// its residues a, a + n, ... below the period in a count per residue (0, 1, or 2 for more);
// the smallest residue with none is the hole, and a class none of whose residues has a
// count of 1 is inessential.
#pragma once

#include <span>

#include "verify/residue_class.h"
#include "verify/sweep_result.h"

namespace amberlode::oracle {

// `classes` hold a < n; the period (below 2^64) is a multiple of every modulus. Memory is
// a byte per residue of the period.
SweepResult marking_sweep(std::span<const ResidueClass> classes, u128 period);

}  // namespace amberlode::oracle

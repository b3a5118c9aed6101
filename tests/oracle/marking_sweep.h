// The marking sweep, a plain reference for every sweep of the checker: each class marks
// its residues a, a + n, ... below the period in two bitsets (covered at least once, at
// least twice); the smallest residue in neither is the hole, and a class none of whose
// residues is covered once is inessential.
#pragma once

#include <span>

#include "verify/residue_class.h"
#include "verify/sweep_result.h"

namespace amberlode::oracle {

// `classes` hold a < n; the period (below 2^64) is a multiple of every modulus. Memory is
// two bits per residue of the period.
SweepResult marking_sweep(std::span<const ResidueClass> classes, u128 period);

}  // namespace amberlode::oracle

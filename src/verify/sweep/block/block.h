// The block sweep: a plan (plan.h) run over the whole period in blocks of residues in
// increasing order. For each block the periodic patterns and then the calendar's single
// hits build two bitsets, covered at least once and covered at least twice; the first
// block with a residue in neither gives the smallest uncovered residue and ends the sweep
// there, and the residues in the first but not the second are where the classes not yet
// known essential look for a residue of their own. Its cost grows with the period, not
// with the structure of the family, so it stands behind the split for every admitted
// period.
#pragma once

#include "verify/sweep/block/plan.h"
#include "verify/sweep_result.h"

namespace amberlode {

// Runs a plan over its whole period: the result of the literal sweep on the classes the
// plan was made from.
SweepResult run_sweep(const SweepPlan& plan);

}  // namespace amberlode

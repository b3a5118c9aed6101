// The residue sweep used by the checker: decides coverage and essentiality of an
// admitted family over one full period, with exactly the results of the literal sweep.
#pragma once

#include <span>

#include "verify/residue_class.h"
#include "verify/sweep_result.h"

namespace amberlode {

// Same contract as sweep_residues_literal.
SweepResult sweep_residues(std::span<const ResidueClass> classes, u128 period);

}  // namespace amberlode

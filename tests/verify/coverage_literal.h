// The coverage analysis of a family compared with the literal definitions, residue by
// residue (oracle/literal_coverage.h): multiplicity by direct counting, the holes and their
// least period (every divisor tried), each class's private residues, witness, spread and
// container, and the subfamily by repeated checks (for an admitted family, also with the
// command's own sweep).
#pragma once

#include <cstddef>
#include <span>

#include "verify/residue_class.h"

namespace amberlode {

// `admitted`: the moduli strictly increase and the residues are below them, so the
// subfamily is also checked with sweep_residues.
void expect_coverage_literal(std::span<const ResidueClass> classes, u128 period, size_t cap,
                             bool admitted);

}  // namespace amberlode

// What the two exports of a verdict, the certificate and the Coq proof, share: the verdicts
// they state, how a refusal is recorded, the admitted family in 64 bits and the search for
// its witnesses.
#pragma once

#include <amberlode/certificate.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/factor.h"
#include "verify/certificate/node.h"
#include "verify/certificate/witness.h"

namespace amberlode {

// Clears the text and records why none is given.
void refuse(Certificate* out, Certificate::Status status, std::string reason);

// Whether an export states `v`: a pass, a hole or an inessential class.
bool has_export(const Verdict& v);

// Refuses a verdict that has no export; `what` names the export ("a certificate").
void refuse_no_export(const Verdict& v, std::string_view what, Certificate* out);

// The classes of an admitted family whose coverage was decided: every number is below the
// period, at most 2^64 - 1, so 64 bits hold it exactly.
std::vector<NodeClass> family_u64(std::span<const ResidueClass> classes);

// The witnesses of classes 0..witnessed-1 of a covering family; when the budget runs out or
// a class has no residue of its own, `out` is refused and the search's status says which.
WitnessSearch witnesses_or_refuse(std::span<const NodeClass> family,
                                  std::span<const PrimePower> primes, size_t witnessed,
                                  uint64_t budget, Certificate* out);

}  // namespace amberlode

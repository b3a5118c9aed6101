// What the certificate and the Coq proof share (export.h).
#include "lib/export.h"

#include <utility>

namespace amberlode {

// Holds what both exports of a verdict need: one way to record a refusal, the test for verdicts
// that can be stated, the narrowing to 64 bits and the witness search. A refusal leaves the
// certificate's verdict alone and clears its text, so a refused certificate never carries a
// partial proof.
void refuse(Certificate* out, Certificate::Status status, std::string reason) {
  out->status = status;
  out->text.clear();
  out->reason = std::move(reason);
}

bool has_export(const Verdict& v) {
  return v.kind == Verdict::Kind::pass || v.rule == Verdict::Rule::uncovered ||
         v.rule == Verdict::Rule::not_minimal;
}

// An internal verdict passes its own reason on, since nothing was decided; any other is a decided
// verdict of a kind the export does not state.
void refuse_no_export(const Verdict& v, std::string_view what, Certificate* out) {
  refuse(
      out, Certificate::Status::no_certificate,
      v.kind == Verdict::Kind::internal
          ? "no verdict was reached: " + v.reason
          : std::string(what) + " states a pass, a hole or an inessential class, not this verdict");
}

// The casts do not check for overflow, so call this only once coverage was decided. Order is kept,
// so index i is still class i + 1.
std::vector<NodeClass> family_u64(std::span<const ResidueClass> classes) {
  std::vector<NodeClass> family;
  family.reserve(classes.size());
  for (const ResidueClass& c : classes) {
    family.push_back({static_cast<uint64_t>(c.modulus), static_cast<uint64_t>(c.residue)});
  }
  return family;
}

WitnessSearch witnesses_or_refuse(std::span<const NodeClass> family,
                                  std::span<const PrimePower> primes, size_t witnessed,
                                  uint64_t budget, Certificate* out) {
  WitnessSearch found = find_witnesses(family, primes, witnessed, budget);
  // When the search succeeds, out is left untouched. The result is returned in every case, so the
  // caller must test its status before using the witnesses.
  if (found.status == WitnessSearch::Status::too_costly) {
    refuse(out, Certificate::Status::too_costly,
           "finding the witnesses would cost more than the work budget");
  } else if (found.status == WitnessSearch::Status::missing) {
    refuse(out, Certificate::Status::internal,
           "a class before the check's inessential class has no residue of its own");
  }
  return found;
}

}  // namespace amberlode

// The public certificate calls: the check's verdict, then for a pass, a hole or an
// inessential class the witnesses and the coverage proof, each verified before it is
// written.
#include <amberlode/certificate.h>
#include <amberlode/check.h>

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "base/cancel.h"
#include "base/factor.h"
#include "lib/cancelled.h"
#include "lib/checked.h"
#include "lib/export.h"
#include "verify/certificate/node.h"
#include "verify/certificate/proof.h"
#include "verify/certificate/witness.h"
#include "verify/certificate/writer.h"
#include "verify/marking.h"

namespace amberlode {

namespace {

// Whether h lies in no class of the family.
bool is_hole(std::span<const NodeClass> family, uint64_t h) {
  for (const NodeClass& c : family) {
    if (h % c.modulus == c.residue) return false;
  }
  return true;
}

// Up to this period, with a leaf bound at least as large, the proof is one direct node and
// the witnesses come from one marking of Z/L (two bitsets, within the first-level cache).
// The general search finds the same witnesses on such a family: the first residue of each
// class that no other class covers.
constexpr uint64_t DIRECT_PERIOD = 4096;

// The certificate of a covering family of period L <= min(leaf bound, DIRECT_PERIOD):
// `witnessed` classes need a witness, and for an inessential class (the one at
// `witnessed`) the rest of the family must cover without it.
void produce_direct(std::span<const NodeClass> family, uint64_t period, size_t witnessed,
                    bool inessential, uint64_t budget, Certificate* out) {
  uint64_t work = family.size() + period;
  for (const NodeClass& c : family) work += period / c.modulus;
  if (work > budget) {
    refuse(out, Certificate::Status::too_costly,
           "finding the witnesses would cost more than the work budget");
    return;
  }
  StretchMarks marks;
  marks.mark(family, period);
  std::vector<uint64_t> witnesses(witnessed);
  for (size_t j = 0; j < witnessed; ++j) {
    witnesses[j] = marks.first_own_residue(family[j]);  // in class j and in no other
    if (witnesses[j] >= period) {
      refuse(out, Certificate::Status::internal,
             "a class before the check's inessential class has no residue of its own");
      return;
    }
  }
  // The root covers: every residue is covered, and without the inessential class every
  // residue of that class is still covered by another.
  const bool covers =
      marks.first_hole() == period && !(inessential && marks.has_own_residue(family[witnessed]));
  if (!covers) {
    refuse(out, Certificate::Status::internal, "a node of the coverage proof does not cover");
    return;
  }
  std::vector<ProofNode> nodes(1);
  nodes[0].classes.assign(family.begin(), family.end());
  if (inessential) {
    nodes[0].classes.erase(nodes[0].classes.begin() + static_cast<std::ptrdiff_t>(witnessed));
  }
  reduce_node(&nodes[0].classes, witnessed);
  out->nodes = 1;
  out->node_classes = nodes[0].classes.size();
  out->text = write_proof_certificate(
      family.size(), period,
      inessential ? "INESSENTIAL " + std::to_string(witnessed + 1) : std::string("PASS"), witnesses,
      nodes);
  out->status = Certificate::Status::produced;
}

// The certificate of a covering family through the split: the witnesses of classes
// 0..witnessed-1, each checked, then the proof of the root (the family less the
// inessential class at `witnessed`, when there is one) in canonical form.
void produce_split(std::span<const NodeClass> family, uint64_t period, size_t witnessed,
                   bool inessential, const CertificateOptions& options, Certificate* out) {
  const Verdict& v = out->verdict;
  const uint64_t budget = options.work_budget;
  const std::vector<PrimePower> primes = factor_u64(period);
  const WitnessSearch found = witnesses_or_refuse(family, primes, witnessed, budget, out);
  if (found.status != WitnessSearch::Status::found) return;
  if (!all_witnesses(family, found.witnesses, period)) {
    refuse(out, Certificate::Status::internal, "a witness found is not a residue of its own");
    return;
  }

  // The root: the family (without class i), in canonical form. The classes with a
  // witness lie in no other class, and the family is sorted by strictly increasing moduli.
  std::vector<NodeClass> root(family.begin(), family.end());
  if (inessential) root.erase(root.begin() + static_cast<std::ptrdiff_t>(witnessed));
  reduce_node(&root, witnessed);
  ProofBuilder builder(primes, options.leaf_bound, budget - std::min(budget, found.work));
  const ProofBuilder::Status proved = builder.prove(std::move(root));
  if (proved == ProofBuilder::Status::too_costly) {
    refuse(out, Certificate::Status::too_costly,
           "the coverage proof would cost more than the work budget");
    return;
  }
  if (proved == ProofBuilder::Status::uncovered) {
    refuse(out, Certificate::Status::internal, "a node of the coverage proof does not cover");
    return;
  }
  const std::string verdict =
      inessential ? "INESSENTIAL " + std::to_string(v.class_number) : std::string("PASS");
  out->text = write_proof_certificate(family.size(), v.period, verdict,
                                      std::span<const uint64_t>(found.witnesses), builder.nodes());
  out->nodes = builder.nodes().size();
  for (const ProofNode& node : builder.nodes()) out->node_classes += node.classes.size();
  out->status = Certificate::Status::produced;
}

// The certificate of a family whose check gave `out->verdict`, a pass, a hole or an
// inessential class. `classes` are admitted:
// canonical, moduli strictly increasing and dividing the period, which (a verdict about
// coverage being reached) is at most 2^64 - 1, so 64 bits hold every number.
void produce(std::span<const ResidueClass> classes, const CertificateOptions& options,
             Certificate* out) {
  const Verdict& v = out->verdict;
  const bool hole = v.rule == Verdict::Rule::uncovered;
  const bool inessential = v.rule == Verdict::Rule::not_minimal;
  if (options.leaf_bound < 1 || options.leaf_bound > MAX_LEAF_BOUND) {
    refuse(out, Certificate::Status::bad_leaf_bound, "the leaf bound is not between 1 and 1048576");
    return;
  }
  const uint64_t budget = options.work_budget;
  const std::vector<NodeClass> family = family_u64(classes);
  const auto period = static_cast<uint64_t>(v.period);
  if (hole) {
    if (!is_hole(family, static_cast<uint64_t>(v.residue))) {
      refuse(out, Certificate::Status::internal, "the check's hole lies in a class");
      return;
    }
    out->text = write_hole_certificate(family.size(), v.period, v.residue);
    out->status = Certificate::Status::produced;
    return;
  }

  // Classes 1..i-1 (every class for a pass) need a residue of their own.
  const size_t witnessed = inessential ? static_cast<size_t>(v.class_number - 1) : family.size();
  if (period <= DIRECT_PERIOD && period <= options.leaf_bound) {
    produce_direct(family, period, witnessed, inessential, budget, out);
    return;
  }
  produce_split(family, period, witnessed, inessential, options, out);
}

}  // namespace

Certificate certificate_family(const CheckedFamily& family, const CertificateOptions& options) {
  Certificate out;
  out.verdict = family.verdict;
  try {
    if (!has_export(out.verdict)) {
      refuse_no_export(out.verdict, "a certificate", &out);
      return out;
    }
    produce(family.classes, options, &out);
  } catch (const std::bad_alloc&) {
    refuse(&out, Certificate::Status::out_of_memory, "out of memory");
  }
  return out;
}

Certificate certificate_text(std::string_view bytes, const CertificateOptions& options) {
  const CancelScope scope(options.cancel);
  Certificate c = certificate_family(check_family_text(bytes, options), options);
  if (scope.fired()) return cancelled_certificate();
  return c;
}

Certificate certificate_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                const CertificateOptions& options) {
  const CancelScope scope(options.cancel);
  Certificate c = certificate_family(check_family_classes(cutoff, classes, options), options);
  if (scope.fired()) return cancelled_certificate();
  return c;
}

}  // namespace amberlode

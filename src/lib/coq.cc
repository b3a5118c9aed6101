// The public Coq export: the check's verdict, then for a pass, a hole or an inessential
// class the witnesses and the split proof, written as a .v file whose theorem states it.
#include <amberlode/certificate.h>

#include <new>
#include <vector>

#include "base/cancel.h"
#include "base/factor.h"
#include "lib/cancelled.h"
#include "lib/checked.h"
#include "lib/export.h"
#include "verify/certificate/node.h"
#include "verify/certificate/witness.h"
#include "verify/coq/coq_writer.h"
#include "verify/coq/split_proof.h"

namespace amberlode {

namespace {

// Turns a checked family into a Coq file that states its verdict. The verdict picks the kind of
// statement, or a refusal when it has none; a hole is then written directly, while a pass or an
// inessential class first needs witnesses and a split proof. Both searches draw on one work
// budget, and each failure is recorded in the certificate as a refusal beside the verdict, which
// stays as the check gave it.
void produced(Certificate* out, std::string text) {
  out->text = std::move(text);
  out->status = Certificate::Status::produced;
}

// The proof of a covering family whose check gave `out->verdict` (a pass or an inessential
// class). The classes are admitted, so every number is below the period, at most 2^64 - 1.
void prove(std::span<const NodeClass> family, const CoqStatement& statement, uint64_t budget,
           Certificate* out) {
  const bool inessential = statement.kind == CoqStatement::Kind::inessential;
  // Class numbers start at 1 and indexes at 0. If class 3 is inessential, witnessed is 2: classes
  // 0 and 1 need a witness, and index 2 is the class erased from the root below.
  const size_t witnessed =
      inessential ? static_cast<size_t>(statement.class_number - 1) : family.size();
  const std::vector<PrimePower> primes = factor_u64(static_cast<uint64_t>(statement.period));
  const WitnessSearch found = witnesses_or_refuse(family, primes, witnessed, budget, out);
  // The refusal is already recorded in out, so there is nothing to add here.
  if (found.status != WitnessSearch::Status::found) return;
  std::vector<NodeClass> root(family.begin(), family.end());
  // The rest of the family must cover without the inessential class, so the proof starts from a
  // root that lacks it. The statement is still written with the whole family.
  if (inessential) root.erase(root.begin() + static_cast<std::ptrdiff_t>(witnessed));
  reduce_split_node(&root);
  // The proof gets what the witness search left. The min keeps the subtraction from wrapping: with
  // a budget of 100 and 120 units spent, it gets 0.
  const SplitProof proof =
      build_split_proof(std::move(root), primes, budget - std::min(budget, found.work));
  if (proof.status == SplitProof::Status::too_costly) {
    refuse(out, Certificate::Status::too_costly,
           "the coverage proof would cost more than the work budget");
    return;
  }
  if (proof.status == SplitProof::Status::uncovered) {
    refuse(out, Certificate::Status::internal, "a node of the coverage proof does not cover");
    return;
  }
  out->nodes = proof.nodes.size();
  for (const SplitNode& node : proof.nodes) out->node_classes += node.classes.size();
  produced(out, write_coq_proof(statement, family, found.witnesses, proof.nodes));
}

}  // namespace

Certificate coq_family(const CheckedFamily& checked, const CertificateOptions& options) {
  Certificate out;
  out.verdict = checked.verdict;
  const Verdict& v = out.verdict;
  CoqStatement statement;
  // A pass is told by its kind, the other two by their rule. Whatever remains, an internal verdict
  // included, is refused before any number is narrowed to 64 bits.
  if (v.kind == Verdict::Kind::pass) {
    statement.kind = CoqStatement::Kind::pass;
  } else if (v.rule == Verdict::Rule::uncovered) {
    statement.kind = CoqStatement::Kind::hole;
  } else if (v.rule == Verdict::Rule::not_minimal) {
    statement.kind = CoqStatement::Kind::inessential;
  } else {
    refuse_no_export(v, "a proof", &out);
    return out;
  }
  // These are copied whatever the kind; prove reads the class number only for an inessential
  // class.
  statement.cutoff = checked.cutoff;
  statement.period_limit = options.period_limit;
  statement.period = v.period;
  statement.hole = v.residue;
  statement.class_number = v.class_number;
  // Copying the family, both searches and the writing all allocate, so they share one handler;
  // running out of memory loses the proof but keeps the verdict.
  try {
    const std::vector<NodeClass> family = family_u64(checked.classes);
    if (statement.kind == CoqStatement::Kind::hole) {
      produced(&out, write_coq_hole(statement, family));
    } else {
      prove(family, statement, options.work_budget, &out);
    }
  } catch (const std::bad_alloc&) {
    refuse(&out, Certificate::Status::out_of_memory, "out of memory");
  }
  return out;
}

Certificate coq_text(std::string_view bytes, const CertificateOptions& options) {
  const CancelScope scope(options.cancel);
  Certificate c = coq_family(check_family_text(bytes, options), options);
  // Checked last, so a stop during either the check or the proof replaces the whole answer,
  // verdict included.
  if (scope.fired()) return cancelled_certificate();
  return c;
}

Certificate coq_classes(u128 cutoff, std::span<const ResidueClass> classes,
                        const CertificateOptions& options) {
  const CancelScope scope(options.cancel);
  Certificate c = coq_family(check_family_classes(cutoff, classes, options), options);
  if (scope.fired()) return cancelled_certificate();
  return c;
}

}  // namespace amberlode

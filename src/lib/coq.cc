// The public Coq export: the check's verdict, then for a pass, a hole or an inessential
// class the witnesses and the split proof, written as a .v file whose theorem states it.
#include <amberlode/certificate.h>
#include <amberlode/check.h>

#include <new>
#include <vector>

#include "base/factor.h"
#include "candidate/number.h"
#include "candidate/token_stream.h"
#include "verify/certificate/node.h"
#include "verify/certificate/witness.h"
#include "verify/coq/coq_writer.h"
#include "verify/coq/split_proof.h"

namespace amberlode {

namespace {

void refuse(Certificate* out, Certificate::Status status, std::string reason) {
  out->status = status;
  out->produced = false;
  out->text.clear();
  out->reason = std::move(reason);
}

void produced(Certificate* out, std::string text) {
  out->text = std::move(text);
  out->status = Certificate::Status::produced;
  out->produced = true;
}

// The proof of a covering family whose check gave `out->verdict` (a pass or an inessential
// class). The classes are admitted, so every number is below the period, at most 2^64 - 1.
void prove(std::span<const NodeClass> family, const CoqStatement& statement, uint64_t budget,
           Certificate* out) {
  const bool inessential = statement.kind == CoqStatement::Kind::inessential;
  const size_t witnessed =
      inessential ? static_cast<size_t>(statement.class_number - 1) : family.size();
  const std::vector<PrimePower> primes = factor_u64(static_cast<uint64_t>(statement.period));
  const WitnessSearch found = find_witnesses(family, primes, witnessed, budget);
  if (found.status == WitnessSearch::Status::too_costly) {
    refuse(out, Certificate::Status::too_costly,
           "finding the witnesses would cost more than the work budget");
    return;
  }
  if (found.status == WitnessSearch::Status::missing) {
    refuse(out, Certificate::Status::internal,
           "a class before the check's inessential class has no residue of its own");
    return;
  }
  std::vector<NodeClass> root(family.begin(), family.end());
  if (inessential) root.erase(root.begin() + static_cast<std::ptrdiff_t>(witnessed));
  reduce_split_node(&root);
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

// The classes of a text whose check reached a verdict about coverage: it is then the
// cutoff, the count and the classes, every field a number, and nothing else.
std::vector<ResidueClass> classes_of(std::string_view bytes) {
  TokenStream tokens(bytes);
  const auto next = [&]() -> u128 {
    if (uint64_t plain; tokens.next_plain_number(&plain)) return plain;
    return parse_decimal(tokens.next_token().value_or("")).value_or(0);
  };
  next();  // the cutoff
  const u128 count = next();
  std::vector<ResidueClass> classes;
  // Exact: an admitted count is below 2^64.
  classes.reserve(static_cast<size_t>(count));
  for (u128 i = 0; i < count; ++i) {
    const u128 n = next();
    const u128 a = next();
    classes.push_back({n, a});
  }
  return classes;
}

template <class Classes>
Certificate export_proof(Verdict verdict, u128 cutoff, Classes classes,
                         const CertificateOptions& options) {
  Certificate out;
  out.verdict = std::move(verdict);
  const Verdict& v = out.verdict;
  CoqStatement statement;
  if (v.kind == Verdict::Kind::pass) {
    statement.kind = CoqStatement::Kind::pass;
  } else if (v.rule == Verdict::Rule::uncovered) {
    statement.kind = CoqStatement::Kind::hole;
  } else if (v.rule == Verdict::Rule::not_minimal) {
    statement.kind = CoqStatement::Kind::inessential;
  } else {
    refuse(&out, Certificate::Status::no_certificate,
           v.kind == Verdict::Kind::internal
               ? "no verdict was reached: " + v.reason
               : "a proof states a pass, a hole or an inessential class, not this verdict");
    return out;
  }
  statement.cutoff = cutoff;
  statement.period_limit = options.period_limit;
  statement.period = v.period;
  statement.hole = v.residue;
  statement.class_number = v.class_number;
  try {
    const std::vector<ResidueClass> given = classes();
    std::vector<NodeClass> family;
    family.reserve(given.size());
    for (const ResidueClass& c : given) {
      // Exact: both are below the period, at most 2^64 - 1 once coverage is decided.
      family.push_back({static_cast<uint64_t>(c.modulus), static_cast<uint64_t>(c.residue)});
    }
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

CheckOptions check_options(const CertificateOptions& options) {
  CheckOptions check;
  check.period_limit = options.period_limit;
  check.work_budget = options.work_budget;
  return check;
}

}  // namespace

Certificate coq_text(std::string_view bytes, const CertificateOptions& options) {
  Verdict verdict = check_text(bytes, check_options(options));
  // The cutoff, when a verdict about coverage was reached, is the text's first number.
  TokenStream tokens(bytes);
  const u128 cutoff = parse_decimal(tokens.next_token().value_or("")).value_or(0);
  return export_proof(
      std::move(verdict), cutoff, [&] { return classes_of(bytes); }, options);
}

Certificate coq_classes(u128 cutoff, std::span<const ResidueClass> classes,
                        const CertificateOptions& options) {
  return export_proof(
      check_classes(cutoff, classes, check_options(options)), cutoff,
      [&] { return std::vector<ResidueClass>(classes.begin(), classes.end()); }, options);
}

}  // namespace amberlode

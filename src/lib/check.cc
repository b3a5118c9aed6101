// The run sequence of a check, from the first token to the sweep.
#include "lib/check.h"

#include <amberlode/report.h>

#include <new>
#include <optional>

#include "base/utf8.h"
#include "candidate/reader.h"
#include "verify/admission.h"
#include "verify/sweep/sweep.h"

namespace amberlode {

namespace {

Verdict rejected(Verdict::Rule rule, std::string reason, uint64_t class_number = 0) {
  Verdict v;
  v.kind = Verdict::Kind::fail;
  v.rule = rule;
  v.reason = std::move(reason);
  v.class_number = class_number;
  return v;
}

Verdict internal(std::string reason) {
  Verdict v;
  v.kind = Verdict::Kind::internal;
  v.reason = std::move(reason);
  return v;
}

// 2^64: a count at or above it does not fit the 64-bit index width.
constexpr u128 INDEX_LIMIT = u128{1} << 64;

// The public defaults are the command's limits, which the sweeps' exactness rests on.
static_assert(CheckOptions{}.period_limit == SAFETY_LIMIT);
static_assert(ReportOptions{}.period_limit == SAFETY_LIMIT);
static_assert(ReportOptions{}.work_budget == CheckOptions{}.work_budget);

// The checks after every class is admitted and no token is left: a non-empty family,
// then coverage and essentiality over one period. A period above SAFETY_LIMIT (admitted
// under a caller's larger limit) is decided within the work budget or refused.
Verdict finish(const Admission& admission, const CheckOptions& options) {
  const std::span<const ResidueClass> classes = admission.classes();
  if (classes.empty()) {
    return rejected(Verdict::Rule::empty_family, "an empty family cannot cover the integers");
  }
  const u128 period = admission.period();
  // A budget of 0 allows no work at all, so beyond SAFETY_LIMIT nothing is decided.
  const std::optional<SweepResult> decided =
      period > SAFETY_LIMIT && options.work_budget == 0
          ? std::nullopt
          : sweep_residues_within(classes, period, options.work_budget);
  if (!decided) {
    Verdict v = rejected(Verdict::Rule::too_costly,
                         "exact period " + to_decimal(period) +
                             " is too costly to decide within the work budget; this checker "
                             "rejects rather than samples");
    v.period = period;
    return v;
  }
  const SweepResult& swept = *decided;
  if (swept.kind == SweepResult::Kind::uncovered) {
    Verdict v = rejected(Verdict::Rule::uncovered, sweep_reason(swept, classes, period));
    v.period = period;
    v.residue = swept.residue;
    return v;
  }
  if (swept.kind == SweepResult::Kind::not_essential) {
    Verdict v = rejected(Verdict::Rule::not_minimal, sweep_reason(swept, classes, period),
                         swept.class_index + 1);
    v.period = period;
    return v;
  }
  Verdict v;
  v.kind = Verdict::Kind::pass;
  v.count = classes.size();
  v.cutoff = admission.cutoff();
  v.period = admission.period();
  return v;
}

Verdict check(std::string_view text, const CheckOptions& options) {
  CandidateReader reader(text);
  u128 cutoff;
  u128 k128;
  if (!reader.read_cutoff(&cutoff) || !reader.read_count(&k128)) {
    return rejected(reader.rule(), std::move(reader.reason()));
  }
  if (k128 >= INDEX_LIMIT) {
    return rejected(Verdict::Rule::count_too_large, "k does not fit in memory index type");
  }
  // Exact: k < 2^64 after the test above.
  const uint64_t k = static_cast<uint64_t>(k128);

  Admission admission(cutoff, options.period_limit);
  if (!admission.reserve(k)) {
    return internal("cannot reserve room for " + std::to_string(k) + " classes: out of memory");
  }
  std::string err;
  for (uint64_t i = 1; i <= k; ++i) {
    ResidueClass c;
    if (!reader.read_class(i, &c)) return rejected(reader.rule(), std::move(reader.reason()), i);
    if (!admission.admit_class(i, c.modulus, c.residue, &err)) {
      return rejected(admission.refused_rule(), std::move(err), i);
    }
  }
  if (!reader.read_end()) return rejected(reader.rule(), std::move(reader.reason()));
  return finish(admission, options);
}

// Memory is the one thing a check can run out of; a verdict is never reached then. The
// reason "out of memory" fits the string's inline buffer, so giving it allocates nothing.
Verdict check_catching(std::string_view text, const CheckOptions& options) {
  try {
    return check(text, options);
  } catch (const std::bad_alloc&) {
    return internal("out of memory");
  }
}

}  // namespace

Verdict check_candidate(std::string_view text) { return check_catching(text, CheckOptions{}); }

Verdict check_text(std::string_view bytes) { return check_text(bytes, CheckOptions{}); }

Verdict check_classes(u128 cutoff, std::span<const ResidueClass> classes) {
  return check_classes(cutoff, classes, CheckOptions{});
}

Verdict check_classes(u128 cutoff, std::span<const ResidueClass> classes,
                      const CheckOptions& options) {
  try {
    Admission admission(cutoff, options.period_limit);
    if (!admission.reserve(classes.size())) {
      return internal("cannot reserve room for " + std::to_string(classes.size()) +
                      " classes: out of memory");
    }
    std::string err;
    for (size_t i = 0; i < classes.size(); ++i) {
      if (!admission.admit_class(i + 1, classes[i].modulus, classes[i].residue, &err)) {
        return rejected(admission.refused_rule(), std::move(err), i + 1);
      }
    }
    return finish(admission, options);
  } catch (const std::bad_alloc&) {
    return internal("out of memory");
  }
}

Verdict check_text(std::string_view bytes, const CheckOptions& options) {
  try {
    if (!is_valid_utf8(bytes)) {
      return rejected(Verdict::Rule::not_utf8, "stream did not contain valid UTF-8");
    }
  } catch (const std::bad_alloc&) {
    return internal("out of memory");  // for the reason's text alone
  }
  return check_catching(bytes, options);
}

std::string verdict_line(const Verdict& verdict) {
  switch (verdict.kind) {
    case Verdict::Kind::pass:
      return pass_line(verdict);
    case Verdict::Kind::fail:
      return "FAIL: " + verdict.reason + "\n";
    case Verdict::Kind::internal:
      break;
  }
  return std::string();
}

std::string pass_line(const Verdict& verdict) {
  return "PASS: " + std::to_string(verdict.count) +
         " canonical classes have distinct moduli <= " + to_decimal(verdict.cutoff) +
         ", cover all residues modulo " + to_decimal(verdict.period) +
         ", and every class is essential\n";
}

}  // namespace amberlode

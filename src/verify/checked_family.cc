// The run sequence of a check, from the first token to the sweep.
#include "verify/checked_family.h"

#include <new>
#include <optional>
#include <string>

#include "base/arith.h"
#include "base/cancel.h"
#include "base/utf8.h"
#include "candidate/reader.h"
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

// The checks after every class is admitted and no token is left: a non-empty family,
// then coverage and essentiality over one period. A period above SAFETY_LIMIT (admitted
// under a caller's larger limit) is decided within the work budget or refused.
Verdict decide(std::span<const ResidueClass> classes, u128 cutoff, u128 period,
               const Limits& limits) {
  if (classes.empty()) {
    return rejected(Verdict::Rule::empty_family, "an empty family cannot cover the integers");
  }
  // A budget of 0 allows no work at all, so beyond SAFETY_LIMIT nothing is decided.
  const std::optional<SweepResult> decided =
      period > SAFETY_LIMIT && limits.work_budget == 0
          ? std::nullopt
          : sweep_residues_within(classes, period, limits.work_budget);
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
  v.cutoff = cutoff;
  v.period = period;
  return v;
}

// Admission is over without a stop: the verdict is the first broken rule, or else the
// sweep's (which runs only when no rule was broken).
void conclude(Admission* admission, const Limits& limits, CheckedFamily* family) {
  family->held = CheckedFamily::Held::all;
  family->cutoff = admission->cutoff();
  family->period = admission->period();
  if (family->verdict.rule != Verdict::Rule::none) family->broken = admission->broken_rules();
  family->classes = admission->take_classes();
  if (family->verdict.rule == Verdict::Rule::none) {
    family->verdict = decide(family->classes, family->cutoff, family->period, limits);
  }
}

// Extends `*period` to a multiple of `n`; false for a modulus of 0 or a period of 2^128
// or more. Lenient admission reads on past a period above the limit with it, so that the
// report can give the family's own period beside the refusal's.
bool extend(u128* period, u128 n) {
  if (n == 0) return false;
  const std::optional<u128> next = lcm_u128(*period, n);
  if (next) *period = *next;
  return next.has_value();
}

// A class admission stopped at: the verdict is the family's first broken rule.
void stopped(const Admission& admission, std::string* err, uint64_t number, CheckedFamily* family) {
  if (family->verdict.rule == Verdict::Rule::none) {
    family->verdict = rejected(admission.refused_rule(), std::move(*err), number);
  }
  if (admission.over_limit()) family->held = CheckedFamily::Held::over_limit;
}

void check(std::string_view text, const Limits& limits, Admission::Mode mode, CheckedFamily* out) {
  CheckedFamily& family = *out;
  CandidateReader reader(text);
  u128 cutoff;
  u128 k128;
  if (!reader.read_cutoff(&cutoff) || !reader.read_count(&k128)) {
    family.verdict = rejected(reader.rule(), std::move(reader.reason()));
    return;
  }
  if (k128 >= INDEX_LIMIT) {
    family.verdict =
        rejected(Verdict::Rule::count_too_large, "k does not fit in memory index type");
    return;
  }
  // Exact: k < 2^64 after the test above.
  const auto k = static_cast<uint64_t>(k128);

  Admission admission(cutoff, limits.period_limit, mode);
  if (!admission.reserve(k)) {
    family.verdict =
        internal("cannot reserve room for " + std::to_string(k) + " classes: out of memory");
    return;
  }
  std::string err;
  // Reading a class is some tens of nanoseconds: a poll for every CANCEL_POLL_UNITS of them.
  // A stopped family is never read: the call that asked to stop answers for it.
  CancelPoll poll;
  for (uint64_t i = 1; i <= k; ++i) {
    if (poll.at(i)) {
      family.verdict = internal(CANCELLED_REASON);
      return;
    }
    ResidueClass c;
    const bool broken_before = admission.refused_rule() != Verdict::Rule::none;
    if (!reader.read_class(i, &c)) {
      if (!broken_before) family.verdict = rejected(reader.rule(), std::move(reader.reason()), i);
      return;
    }
    const bool admitted = admission.admit_class(i, c.modulus, c.residue, &err);
    if (!admitted) {
      stopped(admission, &err, i, &family);
      if (family.held == CheckedFamily::Held::over_limit && mode == Admission::Mode::lenient) {
        u128 full = admission.period();
        bool known = extend(&full, c.modulus);
        for (uint64_t j = i + 1; known && j <= k; ++j) {
          ResidueClass next;
          known = reader.read_class(j, &next) && extend(&full, next.modulus);
        }
        family.full_period = known ? full : 0;
      }
      return;
    }
    if (!broken_before && admission.refused_rule() != Verdict::Rule::none) {
      family.verdict = rejected(admission.refused_rule(), std::move(err), i);
    }
  }
  if (!reader.read_end()) {
    if (family.verdict.rule == Verdict::Rule::none) {
      family.verdict = rejected(reader.rule(), std::move(reader.reason()));
    }
    return;
  }
  conclude(&admission, limits, &family);
}

// Memory is the one thing a check can run out of. Before the verdict a verdict is never
// reached then: the reason "out of memory" fits the string's inline buffer, so giving it
// allocates nothing. Lenient reading on past a verdict keeps the verdict.
template <class Check>
CheckedFamily catching(const Check& check) {
  CheckedFamily family;
  try {
    check(&family);
  } catch (const std::bad_alloc&) {
    if (family.verdict.kind == Verdict::Kind::fail) {
      std::vector<ResidueClass>().swap(family.classes);
      family.held = CheckedFamily::Held::out_of_memory;
    } else {
      family.verdict = internal("out of memory");
    }
  }
  return family;
}

}  // namespace

CheckedFamily check_family_utf8(std::string_view text, const Limits& limits, Admission::Mode mode) {
  return catching([&](CheckedFamily* family) { check(text, limits, mode, family); });
}

CheckedFamily check_family_text(std::string_view bytes, const Limits& limits,
                                Admission::Mode mode) {
  try {
    if (!is_valid_utf8(bytes)) {
      CheckedFamily family;
      family.verdict = rejected(Verdict::Rule::not_utf8, "stream did not contain valid UTF-8");
      return family;
    }
  } catch (const std::bad_alloc&) {
    CheckedFamily family;
    family.verdict = internal("out of memory");  // for the reason's text alone
    return family;
  }
  return check_family_utf8(bytes, limits, mode);
}

CheckedFamily check_family_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                   const Limits& limits, Admission::Mode mode) {
  return catching([&](CheckedFamily* out) {
    CheckedFamily& family = *out;
    Admission admission(cutoff, limits.period_limit, mode);
    if (!admission.reserve(classes.size())) {
      family.verdict = internal("cannot reserve room for " + std::to_string(classes.size()) +
                                " classes: out of memory");
      return;
    }
    std::string err;
    for (size_t i = 0; i < classes.size(); ++i) {
      const bool broken_before = admission.refused_rule() != Verdict::Rule::none;
      if (!admission.admit_class(i + 1, classes[i].modulus, classes[i].residue, &err)) {
        stopped(admission, &err, i + 1, &family);
        if (family.held == CheckedFamily::Held::over_limit && mode == Admission::Mode::lenient) {
          u128 full = admission.period();
          bool known = true;
          for (size_t j = i; known && j < classes.size(); ++j) {
            known = extend(&full, classes[j].modulus);
          }
          family.full_period = known ? full : 0;
        }
        return;
      }
      if (!broken_before && admission.refused_rule() != Verdict::Rule::none) {
        family.verdict = rejected(admission.refused_rule(), std::move(err), i + 1);
      }
    }
    conclude(&admission, limits, &family);
  });
}

}  // namespace amberlode

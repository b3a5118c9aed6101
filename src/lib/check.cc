// The public checks: the verdict of the one admitted family (verify/checked_family.h).
#include "lib/check.h"

#include <amberlode/report.h>

#include "base/cancel.h"
#include "lib/cancelled.h"
#include "verify/checked_family.h"

namespace amberlode {

// The public defaults are the command's limits, which the sweeps' exactness rests on.
static_assert(Limits{}.period_limit == SAFETY_LIMIT);

// Runs under default options and opens no cancel scope, so the verdict is returned as the check
// gave it.
Verdict check_candidate(std::string_view text) {
  return check_family_utf8(text, CheckOptions{}).verdict;
}

Verdict check_classes(u128 cutoff, std::span<const ResidueClass> classes,
                      const CheckOptions& options) {
  const CancelScope scope(options.cancel);
  Verdict v = check_family_classes(cutoff, classes, options).verdict;
  // The hook may have cut the check short, so once it has fired the computed verdict is dropped,
  // even if it reads as a pass or a fail.
  if (scope.fired()) return cancelled_verdict();
  return v;
}

Verdict check_text(std::string_view bytes, const CheckOptions& options) {
  const CancelScope scope(options.cancel);
  Verdict v = check_family_text(bytes, options).verdict;
  if (scope.fired()) return cancelled_verdict();
  return v;
}

// A pass or a fail gives one line ending in a newline; an internal verdict breaks out of the
// switch and gives an empty string, so a caller must report its reason some other way.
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

// Does not look at the verdict's kind: the caller must already know it is a pass, as verdict_line
// does.
std::string pass_line(const Verdict& verdict) {
  return "PASS: " + std::to_string(verdict.count) +
         " canonical classes have distinct moduli <= " + to_decimal(verdict.cutoff) +
         ", cover all residues modulo " + to_decimal(verdict.period) +
         ", and every class is essential\n";
}

}  // namespace amberlode

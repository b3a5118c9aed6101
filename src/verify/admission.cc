// Class admission and the common period.
#include "verify/admission.h"

#include <algorithm>
#include <new>
#include <optional>

#include "base/arith.h"

namespace amberlode {

bool Admission::reserve(uint64_t count) {
  try {
    // Exact: at most MOST_CLASSES, which fits any size_t.
    classes_.reserve(static_cast<size_t>(std::min(count, MOST_CLASSES)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool Admission::admit_class(uint64_t number, u128 n, u128 a, std::string* err) {
  // The class number is formatted only for a refusal.
  const auto i = [number] { return std::to_string(number); };
  if (n <= 1) {
    refused_rule_ = Verdict::Rule::modulus_too_small;
    *err = "class " + i() + " has modulus " + to_decimal(n) + " <= 1";
    return false;
  }
  if (n <= previous_modulus_) {
    refused_rule_ = Verdict::Rule::not_increasing;
    *err = "moduli are not strictly increasing at class " + i() + ": " + to_decimal(n) +
           " <= " + to_decimal(previous_modulus_);
    return false;
  }
  if (n > cutoff_) {
    refused_rule_ = Verdict::Rule::above_cutoff;
    *err =
        "class " + i() + " has modulus " + to_decimal(n) + " above cutoff " + to_decimal(cutoff_);
    return false;
  }
  if (a >= n) {
    refused_rule_ = Verdict::Rule::not_canonical;
    *err = "class " + i() + " is not canonical: residue " + to_decimal(a) +
           " is not below modulus " + to_decimal(n);
    return false;
  }
  const std::optional<u128> lcm_or_none = lcm_u128(period_, n);
  if (!lcm_or_none) {
    refused_rule_ = Verdict::Rule::lcm_overflow;
    *err = "least common multiple overflows 128-bit exact arithmetic";
    return false;
  }
  const u128 lcm = *lcm_or_none;
  // The refused period is reported, but a refused class leaves the state as it was.
  if (lcm > period_limit_) {
    *err = "exact period " + to_decimal(lcm) + " exceeds checker safety limit " +
           to_decimal(period_limit_) + "; this checker rejects rather than samples";
    refused_rule_ = Verdict::Rule::period_too_large;
    return false;
  }
  period_ = lcm;
  classes_.push_back({n, a});
  previous_modulus_ = n;
  return true;
}

}  // namespace amberlode

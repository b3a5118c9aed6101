// Class admission and the common period.
#include "verify/admission.h"

#include <algorithm>
#include <new>
#include <optional>

#include "base/arith.h"

namespace amberlode {

namespace {

// The rules lenient admission reads past, in the order the report lists them.
constexpr std::array<Verdict::Rule, 4> READ_PAST = {
    Verdict::Rule::modulus_too_small, Verdict::Rule::not_increasing, Verdict::Rule::above_cutoff,
    Verdict::Rule::not_canonical};

}  // namespace

bool Admission::reserve(uint64_t count) {
  try {
    // Exact: at most MOST_CLASSES, which fits any size_t.
    classes_.reserve(static_cast<size_t>(std::min(count, MOST_CLASSES)));
  } catch (const std::bad_alloc&) {
    // A failed reservation leaves the vector as it was, so classes already stored survive.
    return false;
  }
  return true;
}

template <class Message>
bool Admission::broke(Verdict::Rule rule, uint64_t number, std::string* err,
                      const Message& message) {
  // In lenient mode only the family's first break writes the message, so later breaks leave *err
  // alone and cost no formatting.
  if (mode_ == Mode::strict || refused_rule_ == Verdict::Rule::none) {
    refused_rule_ = rule;
    *err = message();
  }
  if (mode_ == Mode::strict) return false;
  // The rule's place in READ_PAST is also its index in broken_, so callers must pass one of those
  // four rules; any other would index past the array.
  const auto at = std::find(READ_PAST.begin(), READ_PAST.end(), rule);
  broken_[static_cast<size_t>(at - READ_PAST.begin())].push_back(number);
  return true;
}

template <class Message>
bool Admission::stop(Verdict::Rule rule, std::string* err, const Message& message) {
  if (mode_ == Mode::strict || refused_rule_ == Verdict::Rule::none) {
    refused_rule_ = rule;
    *err = message();
  }
  // Kept apart from refused_rule_, which may hold an earlier break: a lenient family that is out
  // of order and later exceeds the limit reports not_increasing there, yet over_limit() is true.
  refused_rule_at_stop_ = rule;
  return false;
}

bool Admission::admit_class(uint64_t number, u128 n, u128 a, std::string* err) {
  // The class number is formatted only for a refusal.
  const auto i = [number] { return std::to_string(number); };
  const auto too_small = [&] { return "class " + i() + " has modulus " + to_decimal(n) + " <= 1"; };
  if (n == 0) return stop(Verdict::Rule::modulus_too_small, err, too_small);
  if (n == 1) {
    if (!broke(Verdict::Rule::modulus_too_small, number, err, too_small)) return false;
  } else if (n <= previous_modulus_) {
    const auto message = [&] {
      return "moduli are not strictly increasing at class " + i() + ": " + to_decimal(n) +
             " <= " + to_decimal(previous_modulus_);
    };
    if (!broke(Verdict::Rule::not_increasing, number, err, message)) return false;
  }
  // These tests are independent, so one lenient class can break several rules: with cutoff 10 and
  // previous modulus 15, the class 12 (mod 12) is recorded under order, cutoff and residue.
  if (n > cutoff_) {
    const auto message = [&] {
      return "class " + i() + " has modulus " + to_decimal(n) + " above cutoff " +
             to_decimal(cutoff_);
    };
    if (!broke(Verdict::Rule::above_cutoff, number, err, message)) return false;
  }
  if (a >= n) {
    const auto message = [&] {
      return "class " + i() + " is not canonical: residue " + to_decimal(a) +
             " is not below modulus " + to_decimal(n);
    };
    if (!broke(Verdict::Rule::not_canonical, number, err, message)) return false;
  }
  const std::optional<u128> lcm_or_none = lcm_u128(period_, n);
  if (!lcm_or_none) {
    return stop(Verdict::Rule::lcm_overflow, err, [] {
      return std::string("least common multiple overflows 128-bit exact arithmetic");
    });
  }
  const u128 lcm = *lcm_or_none;
  // The refused period is reported, but a refused class leaves the state as it was.
  if (lcm > period_limit_) {
    return stop(Verdict::Rule::period_too_large, err, [&] {
      return "exact period " + to_decimal(lcm) + " exceeds checker safety limit " +
             to_decimal(period_limit_) + "; this checker rejects rather than samples";
    });
  }
  period_ = lcm;
  classes_.push_back({n, a});
  // Order is judged against the class just before, not the largest so far: lenient moduli 6, 4, 5
  // record only the 4.
  previous_modulus_ = n;
  return true;
}

std::vector<BrokenRule> Admission::broken_rules() const {
  std::vector<BrokenRule> rules;
  for (size_t b = 0; b < READ_PAST.size(); ++b) {
    // Strict admission yields an empty list, because broke() returns before it records a number.
    if (!broken_[b].empty()) rules.push_back({READ_PAST[b], broken_[b]});
  }
  return rules;
}

}  // namespace amberlode

// Admission of classes one at a time, with the exact common period. Once a class is
// admitted: 2 <= n_1 < ... < n_i <= cutoff, a_j < n_j, every modulus divides the period,
// and the period never exceeds the period limit (SAFETY_LIMIT for the command, at most
// 2^64 - 1 for a library caller).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode {

// The largest period limit a caller may give: the fast sweeps hold residues in 64 bits.
inline constexpr u128 MAX_PERIOD_LIMIT = UINT64_MAX;

class Admission {
 public:
  // A `period_limit` above MAX_PERIOD_LIMIT is taken as MAX_PERIOD_LIMIT.
  explicit Admission(u128 cutoff, u128 period_limit = SAFETY_LIMIT)
      : cutoff_(cutoff),
        period_limit_(period_limit < MAX_PERIOD_LIMIT ? period_limit : MAX_PERIOD_LIMIT) {}

  // Reserves room for `count` classes in one step, but never for more than MOST_CLASSES:
  // so the memory a check takes, and with it the verdict, does not depend on a count that
  // the text cannot back. Returns false when even that room cannot be had.
  bool reserve(uint64_t count);

  // Tests class `number` (counting from 1) with modulus `n` and residue `a` and extends
  // the period. On failure returns false, sets `*err`, and stores nothing of the class.
  bool admit_class(uint64_t number, u128 n, u128 a, std::string* err);
  // The rule that the last refused class broke, beside its message in `*err`.
  Verdict::Rule refused_rule() const { return refused_rule_; }

  std::span<const ResidueClass> classes() const { return classes_; }
  u128 period() const { return period_; }
  u128 cutoff() const { return cutoff_; }
  u128 period_limit() const { return period_limit_; }

 private:
  u128 cutoff_;
  u128 period_limit_;
  u128 period_ = 1;
  u128 previous_modulus_ = 1;
  std::vector<ResidueClass> classes_;
  Verdict::Rule refused_rule_ = Verdict::Rule::none;
};

}  // namespace amberlode

// Admission of classes one at a time, with the exact common period. Strict admission stops
// at the first class that breaks a rule; once a class is admitted: 2 <= n_1 < ... < n_i <=
// cutoff, a_j < n_j, every modulus divides the period, and the period never exceeds the
// period limit (SAFETY_LIMIT for the command, at most 2^64 - 1 for a library caller).
// Lenient admission reads past the rules a family can still be analysed under (a modulus
// of 1, order, the cutoff, a residue not below its modulus): it records every class that
// breaks them and stores the class all the same, so only 1 <= n_j remains, with the same
// period and limit.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode {

// The largest period limit a caller may give: the fast sweeps hold residues in 64 bits.
inline constexpr u128 MAX_PERIOD_LIMIT = UINT64_MAX;

// A rule that lenient admission read past, with every class that broke it (numbers from 1,
// in file order).
struct BrokenRule {
  Verdict::Rule rule = Verdict::Rule::none;
  std::vector<uint64_t> classes;
};

class Admission {
 public:
  enum class Mode { strict, lenient };

  // A `period_limit` above MAX_PERIOD_LIMIT is taken as MAX_PERIOD_LIMIT.
  explicit Admission(u128 cutoff, u128 period_limit = SAFETY_LIMIT, Mode mode = Mode::strict)
      : cutoff_(cutoff),
        period_limit_(period_limit < MAX_PERIOD_LIMIT ? period_limit : MAX_PERIOD_LIMIT),
        mode_(mode) {}

  // Reserves room for `count` classes in one step, but never for more than MOST_CLASSES:
  // so the memory a check takes, and with it the verdict, does not depend on a count that
  // the text cannot back. Returns false when even that room cannot be had.
  bool reserve(uint64_t count);

  // Tests class `number` (counting from 1) with modulus `n` and residue `a` and extends
  // the period. Strict: on any broken rule returns false, sets `*err` and stores nothing
  // of the class. Lenient: a rule it reads past is recorded and the class stored; it
  // returns false, storing nothing, only for a modulus of 0, an overflowing period or one
  // above the limit. Either way the first broken rule of the family sets `*err` and
  // refused_rule(), exactly as strict admission would have refused it.
  bool admit_class(uint64_t number, u128 n, u128 a, std::string* err);
  // The first rule the family broke, beside its message in `*err` (none while none is).
  Verdict::Rule refused_rule() const { return refused_rule_; }
  // Whether the last refusal was a period above the limit.
  bool over_limit() const { return refused_rule_at_stop_ == Verdict::Rule::period_too_large; }

  // Lenient: each rule read past that some class broke, in the order modulus_too_small,
  // not_increasing, above_cutoff, not_canonical.
  std::vector<BrokenRule> broken_rules() const;

  std::span<const ResidueClass> classes() const { return classes_; }
  // The stored classes, for the caller to keep when admission is over.
  std::vector<ResidueClass> take_classes() { return std::move(classes_); }
  u128 period() const { return period_; }
  u128 cutoff() const { return cutoff_; }
  u128 period_limit() const { return period_limit_; }

 private:
  // Records that class `number` broke `rule`; `message` forms the reason when it is the
  // family's first. False when admission must stop there (strict mode).
  template <class Message>
  bool broke(Verdict::Rule rule, uint64_t number, std::string* err, const Message& message);
  // Records a rule that ends admission: nothing of the class is stored.
  template <class Message>
  bool stop(Verdict::Rule rule, std::string* err, const Message& message);

  u128 cutoff_;
  u128 period_limit_;
  Mode mode_;
  u128 period_ = 1;
  u128 previous_modulus_ = 1;
  std::vector<ResidueClass> classes_;
  Verdict::Rule refused_rule_ = Verdict::Rule::none;
  Verdict::Rule refused_rule_at_stop_ = Verdict::Rule::none;
  std::array<std::vector<uint64_t>, 4> broken_;
};

}  // namespace amberlode

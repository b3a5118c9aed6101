// The one reader of the candidate grammar: the cutoff x, the count k, then the modulus and
// the residue of each class, and no token after the last class. It gives the fields in
// order as numbers, and when a field is missing or malformed it says which rule that
// breaks and the reason, which names the field but never shows its token. What the numbers
// must satisfy (admission, the period) is for the caller to decide.
#pragma once

#include <amberlode/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/u128.h"
#include "candidate/number.h"
#include "candidate/token_stream.h"

namespace amberlode {

class CandidateReader {
 public:
  // `text` must be valid UTF-8 and outlive the reader.
  explicit CandidateReader(std::string_view text) : tokens_(text) {}

  bool read_cutoff(u128* value) { return read_field(FixedName{"cutoff x"}, value); }
  bool read_count(u128* value) { return read_field(FixedName{"number k of classes"}, value); }
  // The modulus and residue of class `number` (from 1, in file order).
  bool read_class(uint64_t number, ResidueClass* c) {
    return read_field(ClassField{"modulus n_", number}, &c->modulus) &&
           read_field(ClassField{"residue a_", number}, &c->residue);
  }
  // True when no token is left.
  bool read_end();

  // After a read that returned false: the rule it broke (missing_field, not_integer, or
  // extra_token for read_end) and the reason, the text behind "FAIL: ".
  Verdict::Rule rule() const { return rule_; }
  std::string& reason() { return reason_; }

 private:
  // The name of a field, formed only when a reason needs it: nothing is formatted per
  // field on the way to a verdict.
  struct FixedName {
    std::string_view name;
    std::string_view operator()() const { return name; }
  };
  struct ClassField {
    std::string_view prefix;
    uint64_t number;
    std::string operator()() const { return std::string(prefix) + std::to_string(number); }
  };

  // One field: the common plain number (1 to 19 ASCII digits) on the token stream's fast
  // path, anything else through the one number syntax.
  template <class Name>
  bool read_field(const Name& name, u128* value) {
    if (uint64_t plain; tokens_.next_plain_number(&plain)) {
      *value = plain;
      return true;
    }
    const std::optional<std::string_view> token = tokens_.next_token();
    if (!token) {
      rule_ = Verdict::Rule::missing_field;
      reason_ = "missing ";
      reason_ += name();
      return false;
    }
    if (const std::optional<u128> parsed = parse_decimal(*token)) {
      *value = *parsed;
      return true;
    }
    rule_ = Verdict::Rule::not_integer;
    reason_ = name();
    reason_ += " is not a nonnegative integer";
    return false;
  }

  TokenStream tokens_;
  Verdict::Rule rule_ = Verdict::Rule::none;
  std::string reason_;
};

}  // namespace amberlode

// Names of verdict kinds and rules.
#include "lib/rule_name.h"

namespace amberlode {

std::string_view kind_name(Verdict::Kind kind) {
  switch (kind) {
    case Verdict::Kind::pass:
      return "pass";
    case Verdict::Kind::fail:
      return "fail";
    case Verdict::Kind::internal:
      break;
  }
  return "internal";
}

std::string_view rule_name(Verdict::Rule rule) {
  using Rule = Verdict::Rule;
  switch (rule) {
    case Rule::none:
      break;
    case Rule::not_utf8:
      return "not_utf8";
    case Rule::missing_field:
      return "missing_field";
    case Rule::not_integer:
      return "not_integer";
    case Rule::count_too_large:
      return "count_too_large";
    case Rule::modulus_too_small:
      return "modulus_too_small";
    case Rule::not_increasing:
      return "not_increasing";
    case Rule::above_cutoff:
      return "above_cutoff";
    case Rule::not_canonical:
      return "not_canonical";
    case Rule::lcm_overflow:
      return "lcm_overflow";
    case Rule::period_too_large:
      return "period_too_large";
    case Rule::too_costly:
      return "too_costly";
    case Rule::extra_token:
      return "extra_token";
    case Rule::empty_family:
      return "empty_family";
    case Rule::uncovered:
      return "uncovered";
    case Rule::not_minimal:
      return "not_minimal";
  }
  return "none";
}

}  // namespace amberlode

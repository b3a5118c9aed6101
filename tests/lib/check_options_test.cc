// The limits of one check: the command's by default, a larger period limit for library
// callers (up to 2^64 - 1) with the same verdicts and reasons, and the work budget that
// refuses a family too costly to decide.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amberlode {
namespace {

using Classes = std::vector<ResidueClass>;

// Erdős's cover with its last class replaced by the cover scaled into it, `levels` deep:
// a minimal cover of period 12^levels, its last class of modulus 12^levels.
Classes erdos_tower(int levels) {
  const Classes erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  Classes family = erdos;
  // Each pass swaps one class for five, so the result has 4 * levels + 1 classes. With levels at 1
  // the loop does not run and the plain cover comes back.
  for (int i = 1; i < levels; ++i) {
    const ResidueClass last = family.back();
    family.pop_back();
    for (const ResidueClass& c : erdos) {
      // Scales c into the removed class. The new moduli are at least twice the old last one, so
      // the family stays in rising order.
      family.push_back({last.modulus * c.modulus, last.residue + last.modulus * c.residue});
    }
  }
  return family;
}

// Uses the last modulus as the cutoff, so the family must not be empty and its largest modulus
// must come last.
std::string text_of(const Classes& classes) {
  std::string s = to_decimal(classes.back().modulus) + " " + std::to_string(classes.size());
  for (const ResidueClass& c : classes)
    s += " " + to_decimal(c.modulus) + " " + to_decimal(c.residue);
  return s;
}

CheckOptions limit(u128 period_limit, uint64_t work_budget = DEFAULT_WORK_BUDGET) {
  CheckOptions o;
  o.period_limit = period_limit;
  o.work_budget = work_budget;
  return o;
}

// The shared tail of the reasons that refuse a family without deciding whether it covers.
const std::string REJECTS = "; this checker rejects rather than samples";

TEST(CheckOptions, ReasonsUnderEachLimit) {
  const Classes tower8 = erdos_tower(8);  // period 12^8 = 429981696
  Classes holed = tower8;
  // Opens the single residue that the last class held, while the common period stays 12^8.
  holed.pop_back();
  Classes extra = tower8;
  // 0 (mod 2 * 12^8) lies within 0 (mod 2), so it is never needed. Its doubled modulus keeps the
  // order and makes it the last class.
  extra.push_back({tower8.back().modulus * 2, 0});
  const Classes tower18 = erdos_tower(18);  // 12^18 > 2^64
  const u128 max64 = UINT64_MAX;
  struct Case {
    const char* name;
    Classes classes;
    CheckOptions options;
    Verdict::Kind kind;
    std::string reason;
  };
  // The period in a refusal is the running one at the class that passed the limit, not always the
  // full one. In the eight-level tower, 2 * 12^7 = 71663616 is still allowed, and 3 * 12^7 then
  // brings the common period to 6 * 12^7 = 214990848, over 10^8. With three levels, 288 and 864
  // fit under 1000 and the next class gives 1728, which here is the full period.
  const Case cases[] = {
      {"the command's limit",
       tower8,
       {},
       Verdict::Kind::fail,
       "exact period 214990848 exceeds checker safety limit 100000000" + REJECTS},
      {"a lower limit", erdos_tower(3), limit(1000), Verdict::Kind::fail,
       "exact period 1728 exceeds checker safety limit 1000" + REJECTS},
      {"a larger limit", tower8, limit(1000000000), Verdict::Kind::pass, ""},
      {"a hole beyond the command's limit", holed, limit(max64), Verdict::Kind::fail,
       "not a covering system: residue " + to_decimal(tower8.back().residue) +
           " modulo the common period 429981696 is uncovered"},
      {"not minimal beyond it", extra, limit(max64), Verdict::Kind::fail,
       "not minimal: removing class 0 (mod 859963392) still leaves a cover"},
      {"2^64 - 1 at most", tower18, limit(max64), Verdict::Kind::fail,
       "exact period 26623333280885243904 exceeds checker safety limit 18446744073709551615" +
           REJECTS},
      {"a larger limit is taken as 2^64 - 1", tower18, limit(~u128{0}), Verdict::Kind::fail,
       "exact period 26623333280885243904 exceeds checker safety limit 18446744073709551615" +
           REJECTS},
      {"too costly", erdos_tower(17), limit(max64, 5), Verdict::Kind::fail,
       "exact period 2218611106740436992 is too costly to decide within the work budget" + REJECTS},
      {"decided within the budget", erdos_tower(17), limit(max64), Verdict::Kind::pass, ""},
      {"no budget at all", erdos_tower(17), limit(max64, 0), Verdict::Kind::fail,
       "exact period 2218611106740436992 is too costly to decide within the work budget" + REJECTS},
      // Within the command's limit every family is decided, whatever the budget.
      {"a budget within the command's limit", erdos_tower(7), limit(max64, 1), Verdict::Kind::pass,
       ""},
      {"no budget within the command's limit", erdos_tower(7), limit(max64, 0), Verdict::Kind::pass,
       ""},
  };
  for (const Case& c : cases) {
    // Both entry points get the same classes, cutoff and options, so a limit honoured by only one
    // of them fails here, under the name of its case.
    const Verdict from_classes = check_classes(c.classes.back().modulus, c.classes, c.options);
    const Verdict from_text = check_text(text_of(c.classes), c.options);
    EXPECT_EQ(from_classes.kind, c.kind) << c.name;
    EXPECT_EQ(from_classes.reason, c.reason) << c.name;
    EXPECT_EQ(from_text.kind, c.kind) << c.name;
    EXPECT_EQ(from_text.reason, c.reason) << c.name;
  }
}

// Callers can tell this refusal by its rule, without reading the reason. It blames the family as a
// whole, hence class number 0, and reports the full period, 12^17.
TEST(CheckOptions, TooCostlyNamesItsRuleAndPeriod) {
  const Classes tower = erdos_tower(17);
  const Verdict v = check_classes(tower.back().modulus, tower, limit(UINT64_MAX, 5));
  EXPECT_EQ(v.rule, Verdict::Rule::too_costly);
  EXPECT_EQ(v.period, u128{2218611106740436992u});
  EXPECT_EQ(v.class_number, 0u);
}

TEST(CheckOptions, DefaultsAreTheCommands) {
  // Levels 1, 3 and 7 stay within 10^8 and level 8 goes past it, so the defaults are compared on a
  // refusal as well as on passes.
  for (const int levels : {1, 3, 7, 8}) {
    const Classes tower = erdos_tower(levels);
    const std::string text = text_of(tower);
    EXPECT_EQ(verdict_line(check_text(text, CheckOptions{})), verdict_line(check_text(text)));
    EXPECT_EQ(verdict_line(check_classes(tower.back().modulus, tower, CheckOptions{})),
              verdict_line(check_classes(tower.back().modulus, tower)));
  }
}

}  // namespace
}  // namespace amberlode

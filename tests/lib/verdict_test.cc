// Structured verdicts: every reason the command gives comes with its rule, the class it
// concerns and, for a gap, the residue and the period; the reason text is unchanged.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/launcher.h"

namespace amberlode {
namespace {

using Rule = Verdict::Rule;

struct Case {
  const char* name;
  std::string text;
  Rule rule;
  std::string reason;
  uint64_t class_number = 0;
  u128 period = 0;
  u128 residue = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string MAX = "340282366920938463463374607431768211455";

class VerdictRules : public ::testing::TestWithParam<Case> {};

TEST_P(VerdictRules, TextGivesRuleClassAndResidue) {
  const Case& c = GetParam();
  const Verdict v = check_text(c.text);
  EXPECT_EQ(v.kind, c.rule == Rule::none ? Verdict::Kind::pass : Verdict::Kind::fail);
  EXPECT_EQ(v.rule, c.rule);
  EXPECT_EQ(v.reason, c.reason);
  EXPECT_EQ(v.class_number, c.class_number);
  EXPECT_EQ(v.period, c.period);
  EXPECT_EQ(v.residue, c.residue);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRule, VerdictRules,
    ::testing::Values(
        Case{"Pass", "12 5 2 0 3 0 4 1 6 5 12 7", Rule::none, "", 0, 12},
        Case{"NotUtf8", "12 1 2 0 \xFF", Rule::not_utf8, "stream did not contain valid UTF-8"},
        Case{"MissingCutoff", "", Rule::missing_field, "missing cutoff x"},
        Case{"MissingCount", "12", Rule::missing_field, "missing number k of classes"},
        Case{"MissingModulus", "12 2 2 0", Rule::missing_field, "missing modulus n_2", 2},
        Case{"MissingResidue", "12 1 2", Rule::missing_field, "missing residue a_1", 1},
        Case{"CutoffNotInteger", "12.0 1 2 0", Rule::not_integer,
             "cutoff x is not a nonnegative integer"},
        Case{"CountNotInteger", "12 -1", Rule::not_integer,
             "number k of classes is not a nonnegative integer"},
        Case{"ModulusNotInteger", "12 3 2 0 3 0 0x2 0", Rule::not_integer,
             "modulus n_3 is not a nonnegative integer", 3},
        Case{"ResidueNotInteger", "12 1 2 -1", Rule::not_integer,
             "residue a_1 is not a nonnegative integer", 1},
        Case{"CountTooLarge", "12 18446744073709551616", Rule::count_too_large,
             "k does not fit in memory index type"},
        Case{"ModulusOne", "12 2 2 0 1 0", Rule::modulus_too_small, "class 2 has modulus 1 <= 1",
             2},
        Case{"ModulusZero", "12 1 0 0", Rule::modulus_too_small, "class 1 has modulus 0 <= 1", 1},
        Case{"NotIncreasing", "12 3 2 0 6 1 4 3", Rule::not_increasing,
             "moduli are not strictly increasing at class 3: 4 <= 6", 3},
        Case{"AboveCutoff", "6 2 2 0 7 0", Rule::above_cutoff,
             "class 2 has modulus 7 above cutoff 6", 2},
        Case{"NotCanonical", "12 2 4 4 6 1", Rule::not_canonical,
             "class 1 is not canonical: residue 4 is not below modulus 4", 1},
        Case{"LcmOverflow", MAX + " 2 3 0 " + MAX.substr(0, MAX.size() - 1) + "4 1",
             Rule::lcm_overflow, "least common multiple overflows 128-bit exact arithmetic", 2},
        Case{"PeriodTooLarge", "20000 2 10000 0 10001 0", Rule::period_too_large,
             "exact period 100010000 exceeds checker safety limit 100000000; this checker "
             "rejects rather than samples",
             2},
        // A modulus above 2^64 beside one below it: the period is computed in 128 bits.
        Case{"PeriodTooLargeAbove64Bits", "18446744073709551621 2 10 0 18446744073709551621 0",
             Rule::period_too_large,
             "exact period 184467440737095516210 exceeds checker safety limit 100000000; this "
             "checker rejects rather than samples",
             2},
        Case{"ExtraToken", "12 1 2 0 x", Rule::extra_token, "unexpected extra token \"x\""},
        Case{"EmptyFamily", "12 0", Rule::empty_family,
             "an empty family cannot cover the integers"},
        Case{"Uncovered", "4 2 2 1 4 0", Rule::uncovered,
             "not a covering system: residue 2 modulo the common period 4 is uncovered", 0, 4, 2},
        Case{"UncoveredAtZero", "3 2 2 1 3 1", Rule::uncovered,
             "not a covering system: residue 0 modulo the common period 6 is uncovered", 0, 6, 0},
        Case{"NotMinimal", "12 7 2 0 3 0 4 1 5 0 6 5 8 1 12 7", Rule::not_minimal,
             "not minimal: removing class 0 (mod 5) still leaves a cover", 4, 120}),
    testing::case_name);

// Classes given as numbers carry the same rules and class numbers as their text.
TEST(VerdictRules, ClassesAgreeWithText) {
  const std::vector<std::vector<ResidueClass>> families = {
      {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}},
      {{2, 0}, {1, 0}},
      {{3, 0}, {2, 0}},
      {{2, 0}, {13, 0}},
      {{4, 4}},
      {{10000, 0}, {10001, 0}},
      {},
      {{2, 1}, {4, 0}},
      {{2, 0}, {4, 0}, {4, 1}},
  };
  for (const auto& classes : families) {
    std::string text = "12 " + std::to_string(classes.size());
    for (const ResidueClass& c : classes) {
      text += " " + to_decimal(c.modulus) + " " + to_decimal(c.residue);
    }
    const u128 cutoff = classes.size() == 2 && classes[1].modulus == 10001 ? 20000 : 12;
    if (cutoff != 12) text.replace(0, 2, "20000");
    const Verdict t = check_text(text);
    const Verdict n = check_classes(cutoff, classes);
    EXPECT_EQ(n.rule, t.rule) << text;
    EXPECT_EQ(n.reason, t.reason) << text;
    EXPECT_EQ(n.class_number, t.class_number) << text;
    EXPECT_EQ(n.period, t.period) << text;
    EXPECT_EQ(n.residue, t.residue) << text;
  }
}

// A verdict nobody reached is no FAIL: it has no line, and reads as no verdict.
TEST(VerdictRules, DefaultIsNoVerdict) {
  const Verdict v;
  EXPECT_EQ(v.kind, Verdict::Kind::internal);
  EXPECT_EQ(v.rule, Rule::none);
  EXPECT_EQ(verdict_line(v), "");
}

}  // namespace
}  // namespace amberlode

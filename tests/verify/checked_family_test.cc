// The one admitted family: strict and lenient admission reach the same verdict, lenient
// admission holds every class past the rules it reads past and stops where no period can
// be formed, and the classes as numbers give what their text gives.
#include "verify/checked_family.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace amberlode {
namespace {

using Held = CheckedFamily::Held;
using Mode = Admission::Mode;
using Rule = Verdict::Rule;

void expect_same_verdict(const Verdict& got, const Verdict& want, const std::string& text) {
  EXPECT_EQ(got.kind, want.kind) << text;
  EXPECT_EQ(got.rule, want.rule) << text;
  EXPECT_EQ(got.reason, want.reason) << text;
  EXPECT_EQ(got.class_number, want.class_number) << text;
  EXPECT_EQ(got.period, want.period) << text;
  EXPECT_EQ(got.residue, want.residue) << text;
  EXPECT_EQ(got.count, want.count) << text;
}

// The classes of a text made of numbers only: the cutoff, the count, then pairs.
std::vector<ResidueClass> pairs_of(const std::vector<u128>& fields) {
  std::vector<ResidueClass> classes;
  for (size_t i = 2; i + 1 < fields.size(); i += 2) classes.push_back({fields[i], fields[i + 1]});
  return classes;
}

struct Row {
  const char* text;
  Held held;
  std::vector<BrokenRule> broken;
  u128 period = 0;  // when held
  Limits limits = {};
};

TEST(CheckedFamily, LenientHoldsEveryClassPastTheRulesItReadsPast) {
  Limits small;
  small.period_limit = 65536;
  const Row rows[] = {
      {"12 5 2 0 3 0 4 1 6 5 12 7", Held::all, {}, 12},
      {"12 3 1 0 2 0 2 1",
       Held::all,
       {{Rule::modulus_too_small, {1}}, {Rule::not_increasing, {3}}},
       2},
      // A modulus of 1 after a larger one is a modulus of 1, not a decrease.
      {"12 2 3 0 1 0", Held::all, {{Rule::modulus_too_small, {2}}}, 3},
      {"5 3 2 0 3 9 7 1", Held::all, {{Rule::above_cutoff, {3}}, {Rule::not_canonical, {2}}}, 42},
      {"12 0", Held::all, {}, 1},
      {"12 3 2 0 0 0 3 1", Held::none, {}},
      {"12 3 2 0 3 1 x", Held::none, {}},
      {"12 2 2 0 3 1 9", Held::none, {}},
      {"12 18446744073709551616", Held::none, {}},
      {"340282366920938463463374607431768211455 2 3 0 340282366920938463463374607431768211454 0",
       Held::none,
       {}},
      {"70000 3 3 0 2 0 65537 0", Held::over_limit, {}, 0, small},
  };
  for (const Row& row : rows) {
    const CheckedFamily f = check_family_text(row.text, row.limits, Mode::lenient);
    EXPECT_EQ(f.held, row.held) << row.text;
    if (f.held != Held::all) continue;
    ASSERT_EQ(f.broken.size(), row.broken.size()) << row.text;
    EXPECT_EQ(f.period, row.period) << row.text;
    for (size_t b = 0; b < row.broken.size(); ++b) {
      EXPECT_EQ(f.broken[b].rule, row.broken[b].rule) << row.text;
      EXPECT_EQ(f.broken[b].classes, row.broken[b].classes) << row.text;
    }
    // The residues stay as given.
    std::vector<u128> fields;
    std::string token;
    for (const char ch : std::string(row.text) + " ") {
      if (ch != ' ') {
        token += ch;
      } else if (!token.empty()) {
        fields.push_back(std::stoull(token));
        token.clear();
      }
    }
    EXPECT_EQ(f.classes, pairs_of(fields)) << row.text;
  }
}

TEST(CheckedFamily, StrictHoldsTheClassesOnlyOfAnAdmittedFamily) {
  EXPECT_EQ(check_family_text("12 5 2 0 3 0 4 1 6 5 12 7", {}).held, Held::all);
  EXPECT_EQ(check_family_text("12 4 2 0 3 0 4 1 6 5", {}).held, Held::all);
  const CheckedFamily broken = check_family_text("12 3 1 0 2 0 2 1", {});
  EXPECT_EQ(broken.held, Held::none);
  EXPECT_TRUE(broken.broken.empty());
  EXPECT_EQ(broken.verdict.rule, Rule::modulus_too_small);
}

// Random small texts, many of them breaking several rules: lenient reading never changes
// the verdict, and the classes as numbers give what their text gives.
TEST(CheckedFamily, LenientKeepsTheStrictVerdict) {
  std::mt19937_64 random(24);
  for (int round = 0; round < 3000; ++round) {
    const uint64_t k = random() % 8;
    const u128 cutoff = 2 + random() % 40;
    std::string text = to_decimal(cutoff) + " " + std::to_string(k);
    std::vector<ResidueClass> classes;
    for (uint64_t i = 0; i < k; ++i) {
      const u128 n = random() % 48;
      const u128 a = random() % (n + 3);
      classes.push_back({n, a});
      text += " " + to_decimal(n) + " " + to_decimal(a);
    }
    if (round % 7 == 0) text += " 5";  // a surplus token
    Limits limits;
    if (round % 5 == 0) limits.period_limit = 1000;
    const CheckedFamily strict = check_family_text(text, limits);
    const CheckedFamily lenient = check_family_text(text, limits, Mode::lenient);
    expect_same_verdict(lenient.verdict, strict.verdict, text);
    if (round % 7 != 0) {
      const CheckedFamily numbers = check_family_classes(cutoff, classes, limits, Mode::lenient);
      expect_same_verdict(numbers.verdict, lenient.verdict, text);
      EXPECT_EQ(numbers.held, lenient.held) << text;
      EXPECT_EQ(numbers.classes, lenient.classes) << text;
      EXPECT_EQ(numbers.broken.size(), lenient.broken.size()) << text;
    }
  }
}

}  // namespace
}  // namespace amberlode

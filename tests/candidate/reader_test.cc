// The candidate grammar as the one reader reads it: the fields in order, and the rule and
// reason of the first field that is missing or malformed, or of a surplus token.
#include "candidate/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amberlode {
namespace {

// Reads `text` as the check does, but admitting every class: the fields read and, when a
// read fails, its rule and reason.
struct Read {
  u128 cutoff = 0;
  std::vector<ResidueClass> classes;
  Verdict::Rule rule = Verdict::Rule::none;
  std::string reason;
};

Read read_all(const std::string& text) {
  CandidateReader reader(text);
  Read r;
  u128 k = 0;
  bool ok = reader.read_cutoff(&r.cutoff) && reader.read_count(&k);
  for (uint64_t i = 1; ok && i <= k; ++i) {
    ResidueClass c{};
    ok = reader.read_class(i, &c);
    if (ok) r.classes.push_back(c);
  }
  if (ok) ok = reader.read_end();
  if (!ok) {
    r.rule = reader.rule();
    r.reason = reader.reason();
  }
  return r;
}

TEST(CandidateReader, NamesTheFieldAndTheRuleNeverTheToken) {
  using Rule = Verdict::Rule;
  struct Case {
    std::string text;
    Rule rule;
    std::string reason;
  };
  const Case cases[] = {
      {"", Rule::missing_field, "missing cutoff x"},
      {" \n\u3000", Rule::missing_field, "missing cutoff x"},
      {"x1", Rule::not_integer, "cutoff x is not a nonnegative integer"},
      {"12", Rule::missing_field, "missing number k of classes"},
      {"12 -1", Rule::not_integer, "number k of classes is not a nonnegative integer"},
      {"12 1", Rule::missing_field, "missing modulus n_1"},
      {"12 1 2", Rule::missing_field, "missing residue a_1"},
      {"12 2 2 0 3 y", Rule::not_integer, "residue a_2 is not a nonnegative integer"},
      {"12 2 2 0 3e0 1", Rule::not_integer, "modulus n_2 is not a nonnegative integer"},
      // 2^128 on the general path, after a plain number of 19 digits.
      {"12 1 9999999999999999999 340282366920938463463374607431768211456", Rule::not_integer,
       "residue a_1 is not a nonnegative integer"},
      {"12 1 2 0 junk more", Rule::extra_token, "unexpected extra token \"junk\""},
      {"12 0 0", Rule::extra_token, "unexpected extra token \"0\""},
  };
  for (const Case& c : cases) {
    const Read r = read_all(c.text);
    EXPECT_EQ(r.rule, c.rule) << c.text;
    EXPECT_EQ(r.reason, c.reason) << c.text;
  }
}

TEST(CandidateReader, PlainAndGeneralFieldsGiveTheSameNumbers) {
  // Plain numbers, a plus sign, leading zeros, 20 digits and more, Unicode white space.
  const Read r = read_all(
      "+12\u00A0 3\r\n0002 +0\t18446744073709551616 340282366920938463463374607431768211455"
      "\u20289999999999999999999 00000000000000000000000000000000000000000007");
  EXPECT_EQ(r.rule, Verdict::Rule::none) << r.reason;
  EXPECT_EQ(r.cutoff, 12u);
  const u128 max = ~u128{0};
  const std::vector<ResidueClass> want = {{2, 0}, {u128{1} << 64, max}, {9999999999999999999u, 7}};
  EXPECT_EQ(r.classes, want);
}

}  // namespace
}  // namespace amberlode

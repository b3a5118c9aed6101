// The public certificate calls: the worked example of the format byte for byte, the
// verdicts that have no certificate, the options, and certificates of the examples read
// back by a plain checker of the format (tests/verify/certificate/plain_checker.h).
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "verify/certificate/plain_checker.h"

namespace amberlode {
namespace {

const std::vector<ResidueClass> ERDOS = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};

CertificateOptions leaf(uint64_t bound) {
  CertificateOptions o;
  o.leaf_bound = bound;
  return o;
}

TEST(Certificate, ErdosCoverAtLeafBoundThreeIsTheWorkedExample) {
  const Certificate c = certificate_text("12 5  2 0  3 0  4 1  6 5  12 7", leaf(3));
  ASSERT_TRUE(c.produced) << c.reason;
  EXPECT_EQ(c.status, Certificate::Status::produced);
  EXPECT_EQ(c.text,
            "covcert 1 5 12\n"
            "PASS\n"
            "W 2 3 1 11 7\n"
            "D 1 0\n"
            "D 3 0 3 1 3 2\n"
            "S 2 0 0 1 ; 2 0 3 0 4 1 6 5 12 7\n");
  EXPECT_EQ(c.nodes, 3u);
  EXPECT_EQ(c.node_classes, 1u + 3u + 5u);
}

TEST(Certificate, ErdosCoverIsOneDirectNodeFromLeafBoundTwelve) {
  for (const uint64_t bound : {12u, 13u, 65536u, 1u << 20}) {
    const Certificate c = certificate_classes(12, ERDOS, leaf(bound));
    ASSERT_TRUE(c.produced) << c.reason;
    EXPECT_EQ(c.text, "covcert 1 5 12\nPASS\nW 2 3 1 11 7\nD 2 0 3 0 4 1 6 5 12 7\n") << bound;
  }
}

TEST(Certificate, HoleAndInessentialOfTheWorkedExample) {
  const Certificate hole = certificate_text("12 4 2 0 3 0 4 1 6 5");
  ASSERT_TRUE(hole.produced) << hole.reason;
  EXPECT_EQ(hole.text, "covcert 1 4 12\nHOLE 7\n");
  EXPECT_EQ(hole.verdict.rule, Verdict::Rule::uncovered);

  // 1 (mod 8) comes before 7 (mod 12) in a candidate, so it is class 5 here.
  const Certificate extra = certificate_text("24 6 2 0 3 0 4 1 6 5 8 1 12 7");
  ASSERT_TRUE(extra.produced) << extra.reason;
  EXPECT_EQ(extra.verdict.rule, Verdict::Rule::not_minimal);
  EXPECT_EQ(extra.text, "covcert 1 6 24\nINESSENTIAL 5\nW 2 3 13 11\nD 2 0 3 0 4 1 6 5 12 7\n");
}

TEST(Certificate, OtherVerdictsHaveNone) {
  const struct {
    std::string text;
    Verdict::Rule rule;
  } cases[] = {
      {"\xff", Verdict::Rule::not_utf8},
      {"12", Verdict::Rule::missing_field},
      {"12 1 1 0", Verdict::Rule::modulus_too_small},
      {"12 2 3 0 2 1", Verdict::Rule::not_increasing},
      {"12 0", Verdict::Rule::empty_family},
      {"12 5 2 0 3 0 4 1 6 5 12 7 x", Verdict::Rule::extra_token},
      {"200000000 2 2 0 200000000 1", Verdict::Rule::period_too_large},
  };
  for (const auto& c : cases) {
    const Certificate got = certificate_text(c.text);
    EXPECT_EQ(got.verdict.rule, c.rule) << c.text;
    EXPECT_EQ(got.verdict.reason, check_text(c.text).reason);
    EXPECT_FALSE(got.produced);
    EXPECT_EQ(got.status, Certificate::Status::no_certificate);
    EXPECT_TRUE(got.text.empty());
    EXPECT_FALSE(got.reason.empty());
  }
}

TEST(Certificate, LeafBoundMustBeFromOneToTwoToTheTwenty) {
  for (const uint64_t bound : {uint64_t{0}, MAX_LEAF_BOUND + 1, ~uint64_t{0}}) {
    const Certificate c = certificate_classes(12, ERDOS, leaf(bound));
    EXPECT_EQ(c.verdict.kind, Verdict::Kind::pass);
    EXPECT_EQ(c.status, Certificate::Status::bad_leaf_bound) << bound;
    EXPECT_FALSE(c.produced);
  }
  const Certificate one = certificate_classes(12, ERDOS, leaf(1));
  ASSERT_TRUE(one.produced);
  EXPECT_EQ(testing::plain_check_certificate(ERDOS, one.text), "");
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The classes of a candidate text that is known to be well formed.
std::vector<ResidueClass> classes_of(const std::string& text) {
  std::istringstream in(text);
  uint64_t x, k;
  in >> x >> k;
  std::vector<ResidueClass> out;
  for (uint64_t i = 0; i < k; ++i) {
    uint64_t n, a;
    in >> n >> a;
    out.push_back({n, a});
  }
  return out;
}

void expect_valid(const std::string& text, const CertificateOptions& options,
                  const std::string& name) {
  const Certificate c = certificate_text(text, options);
  const Verdict v = check_text(text, {options.period_limit, options.work_budget});
  EXPECT_EQ(c.verdict.kind, v.kind) << name;
  EXPECT_EQ(c.verdict.reason, v.reason) << name;
  ASSERT_TRUE(c.produced) << name << ": " << c.reason;
  EXPECT_EQ(testing::plain_check_certificate(classes_of(text), c.text), "")
      << name << "\n" << c.text;
  EXPECT_EQ(certificate_text(text, options).text, c.text) << name << ": not deterministic";
  std::istringstream in(text);
  uint64_t cutoff = 0;
  in >> cutoff;
  EXPECT_EQ(certificate_classes(cutoff, classes_of(text), options).text, c.text) << name;
}

TEST(Certificate, ExamplesAtSeveralLeafBounds) {
  for (const char* name :
       {"erdos-12", "erdos-24", "klein-12", "dalton-trifonov-12", "riesel-24", "selfridge-36",
        "least-modulus-3", "least-modulus-4", "least-modulus-5", "least-modulus-6",
        "verdicts/uncovered", "verdicts/not-minimal"}) {
    const std::string text = read(std::string(AMBERLODE_SOURCE_DIR) + "/examples/" + name + ".txt");
    ASSERT_FALSE(text.empty()) << name;
    for (const uint64_t bound : {1u, 3u, 12u, 100u, 65536u}) {
      expect_valid(text, leaf(bound), std::string(name) + " at " + std::to_string(bound));
    }
  }
}

}  // namespace
}  // namespace amberlode

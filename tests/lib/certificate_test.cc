// The public certificate calls: the worked example of the format byte for byte, the
// verdicts that have no certificate, the options, and certificates of the examples read
// back by a plain checker of the format (tests/verify/certificate/plain_checker.h).
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/greedy.h"
#include "verify/certificate/plain_checker.h"

namespace amberlode {
namespace {

// Erdős's covering in candidate order, moduli rising. The common period is 12, and each class
// alone covers some number: 2, 3, 1, 11 and 7 in turn. Removing any class therefore leaves a hole,
// which makes the family a minimal starting point for the towers below.
const std::vector<ResidueClass> ERDOS = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};

// Changes the leaf bound alone, so the period limit and work budget keep their defaults and tests
// that use this vary one thing at a time.
CertificateOptions leaf(uint64_t bound) {
  CertificateOptions o;
  o.leaf_bound = bound;
  return o;
}

TEST(Certificate, ErdosCoverAtLeafBoundThreeIsTheWorkedExample) {
  const Certificate c = certificate_text("12 5  2 0  3 0  4 1  6 5  12 7", leaf(3));
  ASSERT_EQ(c.status, Certificate::Status::produced) << c.reason;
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
    ASSERT_EQ(c.status, Certificate::Status::produced) << c.reason;
    EXPECT_EQ(c.text, "covcert 1 5 12\nPASS\nW 2 3 1 11 7\nD 2 0 3 0 4 1 6 5 12 7\n") << bound;
  }
}

TEST(Certificate, HoleAndInessentialOfTheWorkedExample) {
  const Certificate hole = certificate_text("12 4 2 0 3 0 4 1 6 5");
  ASSERT_EQ(hole.status, Certificate::Status::produced) << hole.reason;
  EXPECT_EQ(hole.text, "covcert 1 4 12\nHOLE 7\n");
  EXPECT_EQ(hole.verdict.rule, Verdict::Rule::uncovered);

  // 1 (mod 8) comes before 7 (mod 12) in a candidate, so it is class 5 here.
  const Certificate extra = certificate_text("24 6 2 0 3 0 4 1 6 5 8 1 12 7");
  ASSERT_EQ(extra.status, Certificate::Status::produced) << extra.reason;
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
    EXPECT_NE(got.status, Certificate::Status::produced);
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
    EXPECT_NE(c.status, Certificate::Status::produced);
  }
  const Certificate one = certificate_classes(12, ERDOS, leaf(1));
  ASSERT_EQ(one.status, Certificate::Status::produced);
  EXPECT_EQ(testing::plain_check_certificate(ERDOS, one.text), "");
}

TEST(Certificate, AProducerPastItsBudgetSaysSo) {
  CertificateOptions small;
  small.work_budget = 1;  // a period up to 10^8 is still decided by the check
  const Certificate c = certificate_classes(12, ERDOS, small);
  EXPECT_EQ(c.verdict.kind, Verdict::Kind::pass);
  EXPECT_EQ(c.status, Certificate::Status::too_costly);
  EXPECT_NE(c.status, Certificate::Status::produced);
  EXPECT_TRUE(c.text.empty());
  // A hole needs no work of the producer's own.
  EXPECT_EQ(certificate_text("12 4 2 0 3 0 4 1 6 5", small).status, Certificate::Status::produced);
}

// A file that cannot be opened yields an empty string and no error, so a wrong path shows up only
// when the caller looks at the text. Binary mode keeps the bytes as stored.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Classes inside another class of the root go, even after the inessential class: 8 0 is
// the first class without a residue of its own, and the 16 0 that follows it lies in 2 0.
TEST(Certificate, RootIsCanonicalAfterTheInessentialClass) {
  const std::string text = "16 7 2 0 3 0 4 1 6 5 8 0 12 7 16 0";
  const std::string head = "covcert 1 7 48\nINESSENTIAL 5\nW 2 3 1 11\n";
  for (const auto& [bound, nodes] :
       {std::pair<uint64_t, std::string>{65536, "D 2 0 3 0 4 1 6 5 12 7\n"},
        {3, "D 1 0\nD 3 0 3 1 3 2\nS 2 0 0 1 ; 2 0 3 0 4 1 6 5 12 7\n"}}) {
    const Certificate c = certificate_text(text, leaf(bound));
    ASSERT_EQ(c.status, Certificate::Status::produced) << c.reason;
    EXPECT_EQ(c.text, head + nodes) << bound;
  }
}

// What a certificate costs: the least work budget that writes it, and the least past which
// the witness search is done (below it, the witnesses are what runs out; the proof is
// charged what the search left). A direct family is one count of Z/L, so both are the
// same there. Each is exact: one unit less and the certificate is refused.
TEST(Certificate, LeastWorkBudgetThatWritesIt) {
  const std::string witnesses = "finding the witnesses would cost more than the work budget";
  const std::string proof = "the coverage proof would cost more than the work budget";
  const struct {
    const char* file;
    uint64_t leaf_bound;
    uint64_t witnesses;  // the least budget at which the witness search completes
    uint64_t least;      // the least budget that writes the certificate
  } cases[] = {
      {"examples/erdos-12.txt", 65536, 33, 33},  // 5 classes, L = 12, 16 marks
      {"examples/erdos-12.txt", 3, 5, 62},
      {"examples/erdos-24.txt", 65536, 62, 62},
      {"examples/erdos-24.txt", 3, 6, 93},
      {"tests/certificate/families/big-pass.txt", 65536, 824137, 1059741},
      {"tests/certificate/families/big-pass.txt", 4096, 824137, 911867},
  };
  for (const auto& row : cases) {
    const std::string text = read(std::string(AMBERLODE_SOURCE_DIR) + "/" + row.file);
    ASSERT_FALSE(text.empty()) << row.file;
    const auto at = [&](uint64_t budget) {
      CertificateOptions o = leaf(row.leaf_bound);
      o.work_budget = budget;
      return certificate_text(text, o);
    };
    const std::string name = std::string(row.file) + " at " + std::to_string(row.leaf_bound);
    const Certificate short_of_witnesses = at(row.witnesses - 1);
    EXPECT_EQ(short_of_witnesses.verdict.kind, Verdict::Kind::pass) << name;
    EXPECT_EQ(short_of_witnesses.status, Certificate::Status::too_costly) << name;
    EXPECT_EQ(short_of_witnesses.reason, witnesses) << name;
    if (row.witnesses < row.least) {
      EXPECT_EQ(at(row.witnesses).reason, proof) << name;
      const Certificate short_of_proof = at(row.least - 1);
      EXPECT_EQ(short_of_proof.status, Certificate::Status::too_costly) << name;
      EXPECT_EQ(short_of_proof.reason, proof) << name;
    }
    const Certificate written = at(row.least);
    EXPECT_EQ(written.status, Certificate::Status::produced) << name << ": " << written.reason;
    EXPECT_EQ(written.text, at(DEFAULT_WORK_BUDGET).text) << name;
  }
}

// The classes of a candidate text that is known to be well formed.
std::vector<ResidueClass> classes_of(const std::string& text) {
  // The first number, the cutoff, is read only to step over it. Stream extraction splits on
  // ordinary white space, so a text with Unicode spaces must not be passed here.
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
  ASSERT_EQ(c.status, Certificate::Status::produced) << name << ": " << c.reason;
  EXPECT_EQ(testing::plain_check_certificate(classes_of(text), c.text), "") << name << "\n"
                                                                            << c.text;
  EXPECT_EQ(certificate_text(text, options).text, c.text) << name << ": not deterministic";
  std::istringstream in(text);
  uint64_t cutoff = 0;
  in >> cutoff;
  EXPECT_EQ(certificate_classes(cutoff, classes_of(text), options).text, c.text) << name;
}

TEST(Certificate, ExamplesAtSeveralLeafBounds) {
  for (const char* name : {"erdos-12", "erdos-24", "klein-12", "dalton-trifonov-12", "riesel-24",
                           "selfridge-36", "least-modulus-3", "least-modulus-4", "least-modulus-5",
                           "least-modulus-6", "verdicts/uncovered", "verdicts/not-minimal"}) {
    const std::string text = read(std::string(AMBERLODE_SOURCE_DIR) + "/examples/" + name + ".txt");
    // Without this, an unreadable example would be reported as a wrong certificate and not as a
    // missing file.
    ASSERT_FALSE(text.empty()) << name;
    // Small bounds force splitting, while large ones let short periods stay whole, so one family
    // is certified in different shapes.
    for (const uint64_t bound : {1u, 3u, 12u, 100u, 65536u}) {
      expect_valid(text, leaf(bound), std::string(name) + " at " + std::to_string(bound));
    }
  }
}

// Random families on the divisors of a period: greedy covers, with the first inessential
// class dropped a random number of times (so passes, inessential classes and holes all
// come up), each certificate read back by the plain checker.
TEST(Certificate, TextReadAsTheCheckReadsIt) {
  // Unicode white space, plus signs and leading zeros: Erdős's covering all the same.
  const std::string text =
      read(std::string(AMBERLODE_SOURCE_DIR) + "/examples/verdicts/formatting.txt");
  const Certificate c = certificate_text(text, leaf(3));
  ASSERT_EQ(c.status, Certificate::Status::produced) << c.reason;
  EXPECT_EQ(c.text, certificate_classes(12, ERDOS, leaf(3)).text);
}

TEST(Certificate, RandomFamiliesAreReadBackByAPlainChecker) {
  std::mt19937_64 rng(2024);
  int seen[3] = {0, 0, 0};
  for (int round = 0; round < 150; ++round) {
    const uint32_t period = std::vector<uint32_t>{72, 360, 720, 2520, 5040}[rng() % 5];
    std::vector<uint32_t> moduli;
    for (uint32_t d = 2; d <= period; ++d) {
      if (period % d == 0 && rng() % 3 != 0) moduli.push_back(d);
    }
    std::vector<ResidueClass> family =
        oracle::greedy_family(moduli, period, std::nullopt,
                              [&](std::span<const uint32_t> best) { return rng() % best.size(); });
    for (int drops = static_cast<int>(rng() % 40); drops > 0; --drops) {
      const Verdict v = check_classes(period, family);
      if (v.rule != Verdict::Rule::not_minimal) break;
      family.erase(family.begin() + static_cast<std::ptrdiff_t>(v.class_number - 1));
    }
    const Verdict v = check_classes(period, family);
    const uint64_t bound = std::vector<uint64_t>{1, 2, 7, 64, 65536}[rng() % 5];
    const Certificate c = certificate_classes(period, family, leaf(bound));
    EXPECT_EQ(c.verdict.reason, v.reason);
    if (v.kind != Verdict::Kind::pass && v.rule != Verdict::Rule::uncovered &&
        v.rule != Verdict::Rule::not_minimal) {
      EXPECT_NE(c.status, Certificate::Status::produced);
      continue;
    }
    ASSERT_EQ(c.status, Certificate::Status::produced) << c.reason;
    ++seen[v.kind == Verdict::Kind::pass ? 0 : v.rule == Verdict::Rule::uncovered ? 1 : 2];
    EXPECT_EQ(testing::plain_check_certificate(family, c.text), "") << "round " << round << "\n"
                                                                    << c.text;
    EXPECT_EQ(certificate_classes(period, family, leaf(bound)).text, c.text);
  }
  EXPECT_GT(seen[0], 5);
  EXPECT_GT(seen[1], 5);
  EXPECT_GT(seen[2], 5);
}

// Towers of Erdős's cover: the last class replaced by the cover scaled into it, again and
// again (minimal covers of period 12^levels), far beyond any marking, with and without
// the last class.
TEST(Certificate, TowersBeyondTheCommandsLimit) {
  CertificateOptions wide;
  wide.period_limit = ~uint64_t{0};
  std::vector<ResidueClass> tower = ERDOS;
  u128 period = 12;
  for (int levels = 2; levels <= 17; ++levels) {
    const ResidueClass last = tower.back();
    tower.pop_back();
    for (const ResidueClass& c : ERDOS) {
      tower.push_back({last.modulus * c.modulus, last.residue + last.modulus * c.residue});
    }
    period *= 12;
    const Certificate c = certificate_classes(period, tower, wide);
    ASSERT_EQ(c.status, Certificate::Status::produced) << levels << ": " << c.reason;
    EXPECT_EQ(c.verdict.kind, Verdict::Kind::pass);
    EXPECT_EQ(testing::plain_check_certificate(tower, c.text), "") << levels;
    std::vector<ResidueClass> holed(tower.begin(), tower.end() - 1);
    const Certificate h = certificate_classes(period, holed, wide);
    ASSERT_EQ(h.status, Certificate::Status::produced) << levels << ": " << h.reason;
    EXPECT_EQ(h.text, "covcert 1 " + std::to_string(holed.size()) + " " + to_decimal(period) +
                          "\nHOLE " + to_decimal(tower.back().residue) + "\n");
  }
}
// The independent checker (tools/amberlode-verify-certificate, Python 3) reads back the
// certificates of the examples, of a tower beyond 10^12 and of random families.
class IndependentChecker : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/amberlode-certificate-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // The checker's standard output and exit status on the family's text and the certificate.
  std::pair<std::string, int> verify(const std::string& family, const std::string& certificate,
                                     const std::string& flags = "") {
    std::ofstream(dir_ + "/family.txt", std::ios::binary) << family;
    std::ofstream(dir_ + "/cert.txt", std::ios::binary) << certificate;
    const std::string command = std::string(AMBERLODE_PYTHON3) + " '" + AMBERLODE_SOURCE_DIR +
                                "/tools/amberlode-verify-certificate' " + flags + " '" + dir_ +
                                "/family.txt' '" + dir_ + "/cert.txt' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    std::string text;
    char buffer[256];
    while (out != nullptr && std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
    const int status = out == nullptr ? -1 : pclose(out);
    return {text, status};
  }

  static std::string family_text(u128 cutoff, const std::vector<ResidueClass>& classes) {
    std::string text = to_decimal(cutoff) + " " + std::to_string(classes.size()) + "\n";
    for (const ResidueClass& c : classes) {
      text += to_decimal(c.modulus) + " " + to_decimal(c.residue) + "\n";
    }
    return text;
  }

  std::string dir_;
};

TEST_F(IndependentChecker, AcceptsTheExamplesCertificates) {
  for (const char* name : {"erdos-12", "selfridge-36", "least-modulus-5", "least-modulus-6",
                           "verdicts/uncovered", "verdicts/not-minimal"}) {
    const std::string text = read(std::string(AMBERLODE_SOURCE_DIR) + "/examples/" + name + ".txt");
    for (const uint64_t bound : {3u, 65536u}) {
      const Certificate c = certificate_text(text, leaf(bound));
      ASSERT_EQ(c.status, Certificate::Status::produced) << name;
      EXPECT_EQ(verify(text, c.text), std::make_pair(std::string("OK\n"), 0))
          << name << " " << bound;
    }
  }
}

TEST_F(IndependentChecker, AcceptsATowerBeyondTenToTheTwelve) {
  CertificateOptions wide;
  wide.period_limit = ~uint64_t{0};
  std::vector<ResidueClass> tower = ERDOS;
  for (int levels = 2; levels <= 14; ++levels) {  // 12^14 = 1283918464548864
    const ResidueClass last = tower.back();
    tower.pop_back();
    for (const ResidueClass& c : ERDOS) {
      tower.push_back({last.modulus * c.modulus, last.residue + last.modulus * c.residue});
    }
  }
  const Certificate c = certificate_classes(tower.back().modulus, tower, wide);
  ASSERT_EQ(c.status, Certificate::Status::produced) << c.reason;
  EXPECT_EQ(verify(family_text(tower.back().modulus, tower), c.text,
                   "--period-limit 18446744073709551615"),
            std::make_pair(std::string("OK\n"), 0));
}
}  // namespace
}  // namespace amberlode

// The public library: the number entry point agrees with the text one, and checks run
// concurrently without interfering.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace amberlode {
namespace {

// Writes the numbers as given, with no checks, since several cases below are malformed on purpose.
// The cutoff is separate from the classes, so an empty list works too.
std::string text_of(u128 cutoff, const std::vector<ResidueClass>& classes) {
  std::string s = to_decimal(cutoff) + " " + std::to_string(classes.size());
  for (const ResidueClass& c : classes) {
    s += " " + to_decimal(c.modulus) + " " + to_decimal(c.residue);
  }
  return s;
}

TEST(Library, ClassesAndTextGiveTheSameVerdict) {
  // The largest 128-bit value, 2^128 - 1.
  const u128 max = ~u128{0};
  struct Case {
    u128 cutoff;
    std::vector<ResidueClass> classes;
  };
  // After a pass come an unneeded class, a hole, an empty family, a falling modulus, a repeated
  // one, one above the cutoff and a residue equal to its modulus. The period 10000 * 10001 =
  // 100010000 is just over 10^8. In the last case the moduli share no factor, so their common
  // period would not fit in 128 bits.
  const Case cases[] = {
      {12, {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}}},
      {12, {{2, 0}, {3, 0}, {4, 1}, {5, 0}, {6, 5}, {12, 7}}},
      {12, {{2, 0}, {3, 0}}},
      {12, {}},
      {12, {{2, 0}, {1, 0}}},
      {12, {{2, 0}, {2, 1}}},
      {6, {{2, 0}, {7, 0}}},
      {12, {{4, 4}}},
      {20000, {{10000, 0}, {10001, 0}}},
      {max, {{3, 0}, {max - 1, 1}}},
  };
  for (const Case& c : cases) {
    const std::string text = text_of(c.cutoff, c.classes);
    const Verdict from_text = check_text(text);
    const Verdict from_classes = check_classes(c.cutoff, c.classes);
    EXPECT_EQ(verdict_line(from_classes), verdict_line(from_text)) << text;
    EXPECT_EQ(from_classes.kind, from_text.kind) << text;
  }
}

TEST(Library, PassCarriesTheVerdictValues) {
  // The cutoff of 20 differs from the period of 12, so mixing up the two fields would show. The
  // plus sign must be accepted.
  const Verdict v = check_text("+20 5 2 0 3 0 4 1 6 5 12 7");
  ASSERT_EQ(v.kind, Verdict::Kind::pass);
  EXPECT_EQ(v.count, 5u);
  EXPECT_EQ(v.cutoff, 20u);
  EXPECT_EQ(v.period, 12u);
  EXPECT_EQ(v.reason, "");
}

TEST(Library, RejectsTextThatIsNotUtf8) {
  // The bad byte follows a complete, passing candidate, so the encoding has to be judged over the
  // whole text.
  const Verdict v = check_text("12 5 2 0 3 0 4 1 6 5 12 7 \xFF");
  EXPECT_EQ(v.kind, Verdict::Kind::fail);
  EXPECT_EQ(v.reason, "stream did not contain valid UTF-8");
}

// Room is reserved for at most the classes that can ever be admitted, so a count that the
// text cannot back ends as the FAIL its text deserves, on every machine.
TEST(Library, HugeCountFailsAsItsTextDeserves) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The fault reported is the first one met in reading order: in the last case, class 2 is
  // rejected for its modulus before the absent third class matters.
  const Case cases[] = {
      {"1 1000000000\n", "missing modulus n_1"},
      {"12 1000000000000000000 2 0", "missing modulus n_2"},
      {"12 18446744073709551615 2 0 3 0", "missing modulus n_3"},
      {"12 18446744073709551615 2 0 1 0", "class 2 has modulus 1 <= 1"},
  };
  for (const Case& c : cases) {
    const Verdict v = check_text(c.text);
    EXPECT_EQ(v.kind, Verdict::Kind::fail) << c.text;
    EXPECT_EQ(v.reason, c.reason) << c.text;
  }
}

TEST(Library, ConcurrentChecksAgree) {
  // A mix of outcomes: a pass, a hole, an unneeded class, a zero count followed by quoted and
  // combining characters, and a period of 256 * 390625 = 100000000, exactly at the default limit.
  const std::vector<std::string> candidates = {"12 5 2 0 3 0 4 1 6 5 12 7", "3 2 2 0 3 0",
                                               "12 6 2 0 3 0 4 1 5 0 6 5 12 7", "7 0 a\"b\xCC\x81",
                                               "100000000 2 256 0 390625 0"};
  std::vector<std::string> expected;
  expected.reserve(candidates.size());
  // Worked out on one thread before the others start, as the reference they are held to.
  for (const std::string& c : candidates) expected.push_back(verdict_line(check_text(c)));
  // One slot per thread, so the counts need no lock.
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        // Offset by t, so that threads starting together work on different candidates.
        const size_t i = static_cast<size_t>(round + t) % candidates.size();
        if (verdict_line(check_text(candidates[i])) != expected[i]) ++mismatches[t];
      }
    });
  }
  // The counts may be read only after every thread has finished.
  for (std::thread& t : threads) t.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace amberlode

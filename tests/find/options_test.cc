// The command line of amberlode-search read directly: what each option sets and the
// moduli of --divisors (the refusals are the end-to-end test's).
#include "find/options.h"

#include <gtest/gtest.h>

namespace amberlode::find {
namespace {

// Puts the program name in front, because the parser expects the layout of main's argv, where the
// arguments start at index 1.
SearchCommand read(std::vector<const char*> argv) {
  argv.insert(argv.begin(), "amberlode-search");
  return read_search_command(static_cast<int>(argv.size()), argv.data());
}

// The plain oracle for --divisors. It walks d upwards, so the result is in increasing order, which
// the vector comparison in the test relies on. It takes n steps, so n must stay small.
std::vector<u128> divisors_by_trial(uint64_t n, u128 least) {
  std::vector<u128> all;
  for (uint64_t d = 1; d <= n; ++d) {
    if (n % d == 0 && d >= least) all.push_back(d);
  }
  return all;
}

TEST(SearchOptions, EachOptionSetsItsField) {
  // One option is joined to its value by an equals sign and the others take theirs from the next
  // argument, so both spellings are read.
  const SearchCommand c = read({"--method=local",
                                "--jobs",
                                "3",
                                "--seed",
                                "18446744073709551615",
                                "--time-limit",
                                "1.5",
                                "--proof",
                                "p",
                                "--best",
                                "b",
                                "--certificate",
                                "c",
                                "--split",
                                "2/5",
                                "--period-limit",
                                "1000",
                                "--json",
                                "--progress",
                                "--quiet",
                                "12",
                                "2",
                                "6"});
  // A refused command stops the test here and prints its reason, before the field checks could
  // fail one by one.
  ASSERT_EQ(c.kind, SearchCommand::Kind::run) << c.reason;
  // The moduli were given as 12 2 6 and come back in increasing order.
  EXPECT_EQ(c.moduli, (std::vector<u128>{2, 6, 12}));
  EXPECT_EQ(c.method, "local");
  EXPECT_EQ(c.jobs, 3u);
  EXPECT_EQ(c.seed, UINT64_MAX);
  EXPECT_EQ(c.time_limit, 1.5);
  EXPECT_EQ((std::vector<std::string>{c.proof_path, c.best_path, c.certificate_path}),
            (std::vector<std::string>{"p", "b", "c"}));
  // Parts count from 1 on the command line and from 0 in the field: 2/5 gives part 1 of 5.
  EXPECT_EQ(c.part, 1u);
  EXPECT_EQ(c.parts, 5u);
  EXPECT_EQ(c.period_limit, 1000u);
  EXPECT_TRUE(c.json && c.progress && c.quiet);
  // Only the path is recorded at this stage: the moduli stay empty, and the test creates no f.txt.
  const SearchCommand from = read({"--from", "f.txt"});
  EXPECT_EQ(from.kind, SearchCommand::Kind::run);
  EXPECT_EQ(from.from_path, "f.txt");
  EXPECT_TRUE(from.moduli.empty());
  EXPECT_EQ(read({"--minimize", "m.txt"}).minimize_path, "m.txt");
}

// The divisors come from the prime powers of L: the same as by trial division, and fast
// for a period near 2^64 that trial division could not take.
TEST(SearchOptions, DivisorsOfThePeriod) {
  // 1 has no divisor from 2 up, and 2 has none from 5 up, so these reach the empty case below.
  // 720720 mixes several primes, while 2^20 is a high power of one.
  for (const uint64_t n : {1u, 2u, 12u, 360u, 720720u, 1u << 20}) {
    for (const char* least : {"2", "5"}) {
      // Named so that the characters behind c_str() outlive the call to read.
      const std::string text = std::to_string(n);
      const SearchCommand c = read({"--divisors", text.c_str(), "--least", least});
      const std::vector<u128> want = divisors_by_trial(n, std::stoul(least));
      if (want.empty()) {
        EXPECT_EQ(c.reason, "no divisor of the period is at least --least");
      } else {
        EXPECT_EQ(c.moduli, want) << n;
      }
    }
  }
  // This is the largest prime below 2^64. Its divisors are 1 and itself, and --least 3 drops the
  // 1. The period limit is set to 2^64 - 1 to admit it.
  const SearchCommand prime = read({"--period-limit", "18446744073709551615", "--divisors",
                                    "18446744073709551557", "--least", "3"});
  EXPECT_EQ(prime.moduli, (std::vector<u128>{18446744073709551557u}));
}

TEST(SearchOptions, CheckModuli) {
  // The least common multiple of 4, 2 and 3 is 12, so the limit is inclusive: 12 is accepted and
  // 11 refused. The moduli need not be sorted.
  EXPECT_EQ(check_moduli(std::vector<u128>{4, 2, 3}, 12), std::nullopt);
  EXPECT_EQ(check_moduli(std::vector<u128>{4, 2, 3}, 11),
            "the period of the moduli is above the period limit 11");
  EXPECT_EQ(check_moduli(std::vector<u128>{}, 11), "no moduli given");
}

}  // namespace
}  // namespace amberlode::find

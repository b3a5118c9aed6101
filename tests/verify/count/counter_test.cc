// The counter's counts by residue of a divisor n of the period and within one class
// a (mod n), against a literal marking of every residue, on small random families with
// repeated moduli and copies; the same counts in any order of the primes; and a counter
// that answers for the family it was given, whatever the caller does to its array after.
#include "verify/count/counter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace amberlode {
namespace {

using Family = std::vector<WeightedClass>;

// uncovered[x] for every residue x of the period, marked literally.
std::vector<bool> literal_holes(const Family& family, uint64_t period) {
  std::vector<bool> hole(period, true);
  for (const WeightedClass& c : family) {
    for (uint64_t x = c.residue; x < period; x += c.modulus) hole[x] = false;
  }
  return hole;
}

std::vector<uint64_t> by_residue(const std::vector<bool>& hole, uint64_t n) {
  std::vector<uint64_t> counts(n, 0);
  for (uint64_t x = 0; x < hole.size(); ++x) counts[x % n] += hole[x] ? 1 : 0;
  return counts;
}

std::vector<uint64_t> literal_by_residue(const Family& family, uint64_t period, uint64_t n) {
  return by_residue(literal_holes(family, period), n);
}

std::vector<uint64_t> divisors_of(uint64_t m) {
  std::vector<uint64_t> out;
  for (uint64_t d = 1; d <= m; ++d) {
    if (m % d == 0) out.push_back(d);
  }
  return out;
}

// Moduli drawn from the divisors of the period, some more than once, each class with up
// to three copies (as a weight) and now and then a second entry of the same class.
Family random_family(std::mt19937_64& rng, uint64_t period, size_t size) {
  const std::vector<uint64_t> divisors = divisors_of(period);
  Family family;
  while (family.size() < size) {
    const uint64_t n = divisors[rng() % divisors.size()];
    const WeightedClass c{n, rng() % n, 1 + rng() % 3};
    family.push_back(c);
    if (rng() % 8 == 0) family.push_back(c);
  }
  return family;
}

// Periods with several primes and prime powers, each small enough to mark; a short family
// leaves holes, a longer one of small moduli often covers. The last two pass the leaf
// periods, so that nodes below the divisor's primes are split and memoised too.
// 720, 2^2 3 5 7 11, 2^12, 3^3 5^2 7, 2 3 5 7 11 13, 2^4 3^2 5 7 11 13, 3^4 5^2 7^2 11.
constexpr uint64_t PERIODS[] = {720, 4620, 4096, 4725, 30030, 720720, 1091475};

TEST(CounterByResidue, MatchesTheLiteralCountForEveryDivisor) {
  std::mt19937_64 rng(24);
  WorkBudget budget{uint64_t{1} << 40};
  for (const uint64_t period : PERIODS) {
    const std::vector<uint64_t> divisors = divisors_of(period);
    for (int round = 0; round < (period > 100000 ? 3 : 12); ++round) {
      const Family family = random_family(rng, period, 3 + rng() % 20);
      Counter counter(family, period, &budget);
      const std::vector<bool> holes = literal_holes(family, period);
      for (int pick = 0; pick < 6; ++pick) {
        const uint64_t n = divisors[rng() % divisors.size()];
        const std::vector<uint64_t> want = by_residue(holes, n);
        EXPECT_EQ(counter.uncovered_by_residue(n), want) << "period " << period << ", n " << n;
        const uint64_t a = rng() % n;
        EXPECT_EQ(counter.uncovered_in_class(n, a), want[a])
            << "period " << period << ", " << a << " mod " << n;
      }
      // The ends: the whole period as one class, and the period itself as n.
      EXPECT_EQ(counter.uncovered_by_residue(1), by_residue(holes, 1));
      EXPECT_EQ(counter.uncovered_by_residue(period), by_residue(holes, period));
    }
  }
}

// A prime of n that no class holds, and a class of modulus 1 beside others: the counts
// spread evenly over that prime's residues, and are all zero under the whole class.
TEST(CounterByResidue, PrimesNoClassHoldsAndTheWholeClass) {
  WorkBudget budget{uint64_t{1} << 30};
  const uint64_t period = 84;  // 2^2 3 7
  const Family no_sevens = {{4, 1, 1}, {3, 0, 2}, {6, 2, 1}};
  Counter counter(no_sevens, period, &budget);
  EXPECT_EQ(counter.uncovered_by_residue(28), literal_by_residue(no_sevens, period, 28));
  EXPECT_EQ(counter.uncovered_by_residue(21), literal_by_residue(no_sevens, period, 21));
  const Family whole = {{1, 0, 1}, {4, 1, 2}};
  Counter covered(whole, period, &budget);
  EXPECT_EQ(covered.uncovered_by_residue(12), std::vector<uint64_t>(12, 0));
  EXPECT_EQ(covered.uncovered_in_class(7, 3), 0u);
  const Family none;
  Counter empty(none, period, &budget);
  EXPECT_EQ(empty.uncovered_by_residue(6), std::vector<uint64_t>(6, period / 6));
}

// Every order of the primes gives the same counts: the memo's keys name the primes by
// their place in the period, not in the order they are split.
TEST(CounterByResidue, AnyPrimeOrderGivesTheSameCounts) {
  std::mt19937_64 rng(25);
  WorkBudget budget{uint64_t{1} << 40};
  const uint64_t period = 27720;  // 2^3 3^2 5 7 11
  for (int round = 0; round < 20; ++round) {
    const Family family = random_family(rng, period, 5 + rng() % 25);
    Counter ascending(family, period, &budget);
    for (const uint64_t first : {uint64_t{11}, uint64_t{77}, uint64_t{35}, uint64_t{9}}) {
      Counter reordered(family, period, &budget, first);
      EXPECT_EQ(reordered.uncovered(), ascending.uncovered()) << "first " << first;
      EXPECT_EQ(reordered.histogram(), ascending.histogram()) << "first " << first;
      EXPECT_EQ(reordered.private_counts(), ascending.private_counts()) << "first " << first;
      EXPECT_EQ(reordered.smallest_holes(5, period), ascending.smallest_holes(5, period));
      EXPECT_EQ(reordered.uncovered_by_residue(first), literal_by_residue(family, period, first));
    }
  }
}

// The counter copies the family: an answer remembered for a node never stands for a class
// the caller has moved since, and a weight changed afterwards is not read.
TEST(CounterByResidue, AnswersForTheFamilyItWasGiven) {
  WorkBudget budget{uint64_t{1} << 30};
  const uint64_t period = 60;
  Family family = {{4, 1, 1}, {3, 0, 1}, {5, 2, 1}, {12, 6, 1}};
  const Family original = family;
  Counter counter(family, period, &budget);
  ASSERT_EQ(counter.uncovered_by_residue(12), literal_by_residue(original, period, 12));
  family[1].residue = 2;
  family[0].weight = 5;
  EXPECT_EQ(counter.uncovered_by_residue(12), literal_by_residue(original, period, 12));
  EXPECT_EQ(counter.uncovered_in_class(3, 2), literal_by_residue(original, period, 3)[2]);
  const std::optional<Histogram> h = counter.histogram();
  ASSERT_TRUE(h.has_value());
  uint64_t most = 0;
  for (const auto& [m, count] : *h) most = std::max(most, m);
  EXPECT_LE(most, original.size());  // weights of 1 only
}

TEST(CounterByResidue, OutOfBudgetSaysSo) {
  WorkBudget budget{10};
  const Family family = {{4, 1, 1}, {3, 0, 1}, {5, 2, 1}, {7, 6, 1}};
  Counter counter(family, 26880, &budget);  // 2^8 3 5 7
  EXPECT_EQ(counter.uncovered_by_residue(12), std::nullopt);
  EXPECT_EQ(counter.uncovered_in_class(12, 5), std::nullopt);
}

}  // namespace
}  // namespace amberlode

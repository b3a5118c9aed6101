// The divisor lattice of the sweep period against plain divisor arithmetic.
#include "verify/sweep/block/lattice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace amberlode {
namespace {

TEST(DivisorLattice, FactorsAndIndexesEveryDivisor) {
  struct Case {
    uint32_t period;
    std::vector<uint32_t> primes;
    size_t divisors;
  };
  const Case cases[] = {
      {1, {}, 1},
      {2, {2}, 2},
      {97, {97}, 2},
      {12, {2, 3}, 6},
      {1 << 26, {2}, 27},
      {99459360, {2, 3, 5, 7, 11, 13, 23}, 768},
      {223092870, {2, 3, 5, 7, 11, 13, 17, 19, 23}, 512},  // nine primes
      {4294967291u, {4294967291u}, 2},                     // the largest prime below 2^32
      {2147483647u * 2u, {2, 2147483647u}, 4},
  };
  for (const Case& c : cases) {
    const DivisorLattice lattice(c.period);
    ASSERT_EQ(lattice.prime_count(), c.primes.size()) << c.period;
    for (size_t i = 0; i < c.primes.size(); ++i) EXPECT_EQ(lattice.prime(i), c.primes[i]);
    ASSERT_EQ(lattice.size(), c.divisors) << c.period;
    std::vector<uint8_t> seen(lattice.size(), 0);
    for (size_t index = 0; index < lattice.size(); ++index) {
      const uint32_t d = lattice.value(index);
      EXPECT_EQ(c.period % d, 0u) << c.period << " index " << index;
      EXPECT_EQ(lattice.index_of(d), index) << c.period << " divisor " << d;
      uint32_t rebuilt = 1;
      for (size_t i = 0; i < lattice.prime_count(); ++i) {
        for (unsigned e = 0; e < lattice.exponent(index, i); ++e) rebuilt *= lattice.prime(i);
      }
      EXPECT_EQ(rebuilt, d);
    }
  }
}

TEST(DivisorLattice, DivisorsAndSumsOverDivisors) {
  for (const uint32_t period : {1u, 12u, 360u, 1024u, 30030u, 99459360u}) {
    const DivisorLattice lattice(period);
    std::vector<uint64_t> weight(lattice.size());
    for (size_t i = 0; i < lattice.size(); ++i) weight[i] = lattice.value(i) % 7 + 1;
    std::vector<uint64_t> summed = weight;
    lattice.sum_over_divisors(summed);
    // Only a sample of the 768 divisors of the last period, to keep the pair loop short.
    const size_t step = lattice.size() > 100 ? 37 : 1;
    for (size_t index = 0; index < lattice.size(); index += step) {
      const uint32_t d = lattice.value(index);
      uint64_t want = 0;
      size_t want_count = 0;
      for (size_t j = 0; j < lattice.size(); ++j) {
        if (d % lattice.value(j) == 0) {
          want += weight[j];
          ++want_count;
        }
      }
      EXPECT_EQ(summed[index], want) << period << " divisor " << d;
      std::vector<uint8_t> visited(lattice.size(), 0);
      size_t count = 0;
      lattice.for_each_divisor(index, [&](size_t j) {
        EXPECT_EQ(d % lattice.value(j), 0u) << period << " divisor " << d;
        EXPECT_EQ(visited[j]++, 0) << "visited twice";
        ++count;
      });
      EXPECT_EQ(count, want_count) << period << " divisor " << d;
    }
  }
}

}  // namespace
}  // namespace amberlode

// The benchmark's greedy choice (bench/candidates.h), which unfolds the uncovered residues
// only as the moduli's least common multiple grows, against the literal greedy family
// (oracle/greedy.h) that marks every residue: the same residues, with and without a hole,
// and the same refusal when the greedy choice leaves residues uncovered.
#include "candidates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "oracle/greedy.h"

namespace amberlode {
namespace {

TEST(BenchGreedy, AgreesWithTheLiteralGreedyFamily) {
  struct Row {
    uint32_t period;
    std::vector<uint32_t> moduli;  // empty: every divisor above 1
    std::optional<uint32_t> hole;
  };
  const Row rows[] = {
      {12, {}, std::nullopt},
      {12, {}, 11},
      {360, {}, std::nullopt},
      {720, {}, 0},
      {720, {}, 719},
      {5040, {}, std::nullopt},
      {5040, {}, 1000},
      {27720, {}, std::nullopt},
      // Moduli that leave residues uncovered: both refuse alike.
      {720, {8, 9, 10, 16, 720}, std::nullopt},
      {360, {3, 4, 8, 360}, 7},
  };
  for (const Row& row : rows) {
    const std::vector<uint32_t> moduli =
        row.moduli.empty() ? bench::divisors_above_one(row.period) : row.moduli;
    SCOPED_TRACE(std::to_string(row.period) + " hole " +
                 (row.hole ? std::to_string(*row.hole) : "none"));
    const std::vector<ResidueClass> literal = oracle::greedy_family(moduli, row.period, row.hole);
    ASSERT_EQ(literal.size(), moduli.size());
    std::vector<uint8_t> covered(row.period, 0);
    for (const ResidueClass& c : literal) {
      for (u128 r = c.residue; r < row.period; r += c.modulus) covered[static_cast<size_t>(r)] = 1;
    }
    size_t uncovered = 0;
    for (const uint8_t m : covered) uncovered += m == 0 ? 1 : 0;
    const std::optional<std::vector<uint32_t>> fast =
        bench::greedy_residues(moduli, row.period, row.hole);
    if (uncovered != (row.hole ? 1u : 0u)) {
      EXPECT_FALSE(fast.has_value());
      continue;
    }
    ASSERT_TRUE(fast.has_value());
    ASSERT_EQ(fast->size(), literal.size());
    for (size_t j = 0; j < literal.size(); ++j) {
      EXPECT_EQ((*fast)[j], literal[j].residue) << "modulus " << moduli[j];
    }
  }
}

}  // namespace
}  // namespace amberlode

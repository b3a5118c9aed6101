// The split proof that exported Coq proofs re-check, against a literal reading of the
// rule the Coq checker applies: every node covers (tested by listing its period), a leaf
// holds 0 (mod 1), a split on p has p kids, each an earlier node, and each hinted class
// (n', r') of kid t maps into its parent class (n, a): n divides p * n' and
// (t + p * r') mod n = a.
#include "verify/coq/split_proof.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "base/factor.h"

namespace amberlode {
namespace {

uint64_t period_of(const std::vector<NodeClass>& classes) {
  uint64_t l = 1;
  for (const NodeClass& c : classes) l = std::lcm(l, c.modulus);
  return l;
}

bool covers_by_listing(const std::vector<NodeClass>& classes) {
  const uint64_t l = period_of(classes);
  for (uint64_t x = 0; x < l; ++x) {
    bool in = false;
    for (const NodeClass& c : classes) in = in || x % c.modulus == c.residue;
    if (!in) return false;
  }
  return true;
}

// Whether `proof` proves `root` the way the Coq checker reads it.
void expect_valid(const SplitProof& proof, const std::vector<NodeClass>& root) {
  ASSERT_EQ(proof.status, SplitProof::Status::proved);
  ASSERT_FALSE(proof.nodes.empty());
  EXPECT_EQ(proof.nodes.back().classes, root);
  for (size_t i = 0; i < proof.nodes.size(); ++i) {
    const SplitNode& node = proof.nodes[i];
    SCOPED_TRACE("node " + std::to_string(i + 1));
    EXPECT_TRUE(covers_by_listing(node.classes));
    if (node.prime == 0) {
      EXPECT_EQ(node.classes, (std::vector<NodeClass>{{1, 0}}));
      continue;
    }
    ASSERT_EQ(node.kids.size(), node.prime);
    for (uint64_t t = 0; t < node.prime; ++t) {
      const SplitKid& kid = node.kids[t];
      ASSERT_GE(kid.node, 1u);
      ASSERT_LE(kid.node, i);  // an earlier node
      const std::vector<NodeClass>& child = proof.nodes[kid.node - 1].classes;
      ASSERT_EQ(kid.hints.size(), child.size());
      for (size_t j = 0; j < child.size(); ++j) {
        ASSERT_LT(kid.hints[j], node.classes.size());
        const NodeClass& parent = node.classes[kid.hints[j]];
        EXPECT_EQ(node.prime * child[j].modulus % parent.modulus, 0u);
        EXPECT_EQ((t + node.prime * child[j].residue) % parent.modulus, parent.residue);
      }
    }
  }
}

SplitProof prove(std::vector<NodeClass> root) {
  const std::vector<PrimePower> primes = factor_u64(period_of(root));
  return build_split_proof(std::move(root), primes, uint64_t{1} << 30);
}

TEST(SplitProof, ProvesKnownCovers) {
  const std::vector<std::vector<NodeClass>> covers = {
      {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}},
      {{2, 0}, {3, 0}, {4, 1}, {8, 3}, {12, 7}, {24, 23}},
      {{2, 1}, {2, 0}},
      {{3, 0}, {3, 1}, {3, 2}},
      // Primes 2, 3, 5: 0 (2), 0 (3), 1 (4), 1 (5) ... Erdős's with 5 in it.
      {{2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 5}, {12, 7}},
  };
  for (std::vector<NodeClass> c : covers) {
    reduce_split_node(&c);
    expect_valid(prove(c), c);
  }
}

// Random families of divisors of 72 and 60 that cover: every one is proved, validly.
// Families that do not cover are told apart.
TEST(SplitProof, MatchesListingOnRandomFamilies) {
  std::mt19937_64 rng(27);
  int proved = 0;
  for (const uint64_t l : {72u, 60u, 48u}) {
    std::vector<uint64_t> divisors;
    for (uint64_t d = 2; d <= l; ++d) {
      if (l % d == 0) divisors.push_back(d);
    }
    for (int round = 0; round < 300; ++round) {
      std::vector<NodeClass> family;
      const size_t size = 3 + rng() % 10;
      for (size_t i = 0; i < size; ++i) {
        const uint64_t n = divisors[rng() % divisors.size()];
        family.push_back({n, rng() % n});
      }
      reduce_split_node(&family);
      const SplitProof proof = prove(family);
      if (covers_by_listing(family)) {
        expect_valid(proof, family);
        ++proved;
      } else {
        EXPECT_EQ(proof.status, SplitProof::Status::uncovered);
      }
    }
  }
  EXPECT_GT(proved, 50);  // the draw gives both kinds
}

TEST(SplitProof, StopsAtTheWorkBudget) {
  const std::vector<NodeClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  const SplitProof proof = build_split_proof(erdos, factor_u64(12), 4);
  EXPECT_EQ(proof.status, SplitProof::Status::too_costly);
  EXPECT_TRUE(proof.nodes.empty());
}

// Reduction sorts, drops repeats and classes inside another, and keeps, for each class,
// the origin of its first copy.
TEST(SplitProof, ReducesNodes) {
  struct Case {
    std::vector<NodeClass> in;
    std::vector<NodeClass> out;
    std::vector<uint32_t> origin;
  };
  const Case cases[] = {
      {{{4, 1}, {2, 0}, {4, 1}}, {{2, 0}, {4, 1}}, {1, 0}},
      {{{6, 3}, {3, 0}, {12, 9}}, {{3, 0}}, {1}},
      {{{6, 5}, {1, 0}, {2, 1}}, {{1, 0}}, {1}},
      {{{6, 5}, {4, 3}, {12, 1}}, {{4, 3}, {6, 5}, {12, 1}}, {1, 0, 2}},
      {{{6, 5}, {4, 3}, {12, 7}}, {{4, 3}, {6, 5}}, {1, 0}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<NodeClass> classes = c.in;
    std::vector<uint32_t> origin(c.in.size());
    std::iota(origin.begin(), origin.end(), 0u);
    reduce_split_node(&classes, &origin);
    EXPECT_EQ(classes, c.out);
    EXPECT_EQ(origin, c.origin);
  }
}

}  // namespace
}  // namespace amberlode

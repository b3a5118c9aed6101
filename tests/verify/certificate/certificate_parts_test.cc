// The producer's parts: the canonical form of a node, the groups of a split against a plain
// enumeration of every t mod p^e, and the witness search against a plain search.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "base/factor.h"
#include "verify/certificate/node.h"
#include "verify/certificate/split_plan.h"
#include "verify/certificate/witness.h"

namespace amberlode {
namespace {

TEST(ReduceNode, CanonicalForms) {
  struct Case {
    std::vector<NodeClass> in;
    std::vector<NodeClass> want;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{{3, 2}, {3, 0}, {3, 2}}, {{3, 0}, {3, 2}}},             // sorted, repeats gone
      {{{6, 1}, {1, 0}, {4, 3}}, {{1, 0}}},                     // modulus 1 takes all
      {{{4, 1}, {2, 1}, {12, 5}, {12, 6}}, {{2, 1}, {12, 6}}},  // inside 2 1
      {{{8, 5}, {4, 1}, {2, 0}}, {{2, 0}, {4, 1}}},             // inside 4 1 only
      {{{9, 4}, {6, 1}, {3, 1}}, {{3, 1}}},                     // two inside 3 1
      {{{10, 3}, {15, 3}, {5, 3}}, {{5, 3}}},                   // a shared divisor
      {{{12, 7}, {8, 7}}, {{8, 7}, {12, 7}}},                   // 8 does not divide 12
  };
  for (const Case& c : cases) {
    std::vector<NodeClass> v = c.in;
    reduce_node(&v);
    EXPECT_EQ(v, c.want);
  }
}

TEST(ReduceNode, AgreesWithAPlainContainmentTest) {
  std::mt19937_64 rng(7);
  const std::vector<uint64_t> moduli = {1, 2, 3, 4, 6, 8, 9, 12, 16, 18, 24, 36, 48, 72};
  for (int round = 0; round < 300; ++round) {
    std::vector<NodeClass> v;
    const size_t size = rng() % 12;
    for (size_t i = 0; i < size; ++i) {
      const uint64_t m = moduli[1 + rng() % (moduli.size() - 1)];
      v.push_back({m, rng() % m});
    }
    if (rng() % 10 == 0) v.push_back({1, 0});
    std::set<NodeClass> all(v.begin(), v.end());
    std::vector<NodeClass> want;
    const bool whole = all.count({1, 0}) != 0;
    for (const NodeClass& c : all) {
      bool inside = false;
      for (const NodeClass& o : all) {
        inside = inside || (o.modulus < c.modulus && c.modulus % o.modulus == 0 &&
                            c.residue % o.modulus == o.residue);
      }
      if (!inside) want.push_back(c);
    }
    if (whole) want = {{1, 0}};
    reduce_node(&v);
    EXPECT_EQ(v, want) << "round " << round;
  }
}

// For every t mod p^e: the classes whose key holds t, and the deepest such key.
TEST(SplitPlan, GroupsAreThoseOfAPlainEnumeration) {
  std::mt19937_64 rng(11);
  for (int round = 0; round < 400; ++round) {
    const uint64_t p = std::vector<uint64_t>{2, 3, 5}[rng() % 3];
    const unsigned top = p == 2 ? 5 : p == 3 ? 3 : 2;
    std::vector<NodeClass> node;
    const size_t size = 1 + rng() % 10;
    for (size_t i = 0; i < size; ++i) {
      uint64_t m = std::vector<uint64_t>{1, 7, 11, 77}[rng() % 4];
      const unsigned g = static_cast<unsigned>(rng() % (top + 1));
      for (unsigned k = 0; k < g; ++k) m *= p;
      node.push_back({m, rng() % m});
    }
    reduce_node(&node);
    const SplitPlan plan(node, p);
    unsigned e = 0;
    for (const NodeClass& c : node) {
      unsigned g = 0;
      for (uint64_t m = c.modulus; m % p == 0; m /= p) ++g;
      e = std::max(e, g);
    }
    ASSERT_EQ(plan.exponent(), e);
    uint64_t q = 1;
    for (unsigned k = 0; k < e; ++k) q *= p;
    // key (d, c) -> the projected family of any t in its group
    std::map<std::pair<unsigned, uint64_t>, std::set<NodeClass>> want;
    for (uint64_t t = 0; t < q; ++t) {
      unsigned deepest = 0;
      uint64_t pd_deepest = 1;
      std::set<NodeClass> projected;
      for (const NodeClass& c : node) {
        uint64_t m = c.modulus;
        uint64_t pg = 1;
        unsigned g = 0;
        for (; m % p == 0; m /= p, pg *= p) ++g;
        if (t % pg != c.residue % pg) continue;
        projected.insert({m, c.residue % m});
        if (g > deepest) {
          deepest = g;
          pd_deepest = pg;
        }
      }
      const auto key = std::make_pair(deepest, t % pd_deepest);
      if (want.count(key) != 0) {
        ASSERT_EQ(want[key], projected);
      }
      want[key] = projected;
    }
    ASSERT_EQ(plan.groups().size(), want.size()) << "round " << round;
    auto it = want.begin();
    std::vector<uint32_t> positions;
    for (const SplitPlan::Group& g : plan.groups()) {
      EXPECT_EQ(std::make_pair(g.depth, g.residue), it->first);
      plan.active_positions(g, &positions);
      std::set<NodeClass> got;
      for (const uint32_t j : positions) got.insert(plan.projected(j));
      EXPECT_EQ(got, it->second);
      // The value chosen for the group lies in it: its deepest key is the group's.
      const uint64_t t = plan.member(g);
      EXPECT_LT(t, q);
      unsigned deepest = 0;
      uint64_t pd = 1;
      for (const NodeClass& c : node) {
        uint64_t pg = 1;
        unsigned gg = 0;
        for (uint64_t m = c.modulus; m % p == 0; m /= p, pg *= p) ++gg;
        if (t % pg == c.residue % pg && gg > deepest) {
          deepest = gg;
          pd = pg;
        }
      }
      EXPECT_EQ(std::make_pair(deepest, t % pd), it->first);
      ++it;
    }
  }
}

TEST(SplitPlan, HugePrimePowersAreWorkedFromTheKeys) {
  // p^e = 2^62: every group is found without touching the values of t.
  const uint64_t big = uint64_t{1} << 62;
  const std::vector<NodeClass> node = {{2, 0}, {big, 1}, {big, 3}};
  const SplitPlan plan(node, 2);
  EXPECT_EQ(plan.exponent(), 62u);
  // Keys (0, 0), (1, 0), (62, 1), (62, 3): the group of (0, 0) is the odd t but 1 and 3.
  ASSERT_EQ(plan.groups().size(), 4u);
  EXPECT_EQ(plan.groups()[0].depth, 0u);
  EXPECT_EQ(plan.member(plan.groups()[0]) % 2, 1u);
  EXPECT_NE(plan.member(plan.groups()[0]), 1u);
  EXPECT_NE(plan.member(plan.groups()[0]), 3u);
}

// A residue of class j alone, by testing each residue of the period.
bool has_own_residue(const std::vector<NodeClass>& family, size_t j, uint64_t period) {
  for (uint64_t x = family[j].residue; x < period; x += family[j].modulus) {
    if (is_witness(family, j, x)) return true;
  }
  return false;
}

TEST(Witnesses, FoundExactlyForTheClassesThatHaveOne) {
  std::mt19937_64 rng(5);
  const uint64_t period = 720;  // 2^4 3^2 5
  std::vector<uint64_t> divisors;
  for (uint64_t d = 2; d <= period; ++d) {
    if (period % d == 0) divisors.push_back(d);
  }
  const std::vector<PrimePower> primes = factor_u64(period);
  for (int round = 0; round < 200; ++round) {
    std::vector<NodeClass> family;
    for (const uint64_t d : divisors) {
      if (rng() % 3 == 0) family.push_back({d, rng() % d});
    }
    if (family.empty()) continue;
    size_t count = 0;
    while (count < family.size() && has_own_residue(family, count, period)) ++count;
    // The search is run with a leaf small enough that it splits: the period is 720.
    const WitnessSearch found = find_witnesses(family, primes, count, uint64_t{1} << 30);
    ASSERT_EQ(found.status, WitnessSearch::Status::found) << "round " << round;
    for (size_t j = 0; j < count; ++j) {
      EXPECT_LT(found.witnesses[j], period);
      EXPECT_TRUE(is_witness(family, j, found.witnesses[j])) << "round " << round << " class " << j;
    }
    if (count < family.size()) {
      const WitnessSearch more = find_witnesses(family, primes, count + 1, uint64_t{1} << 30);
      EXPECT_EQ(more.status, WitnessSearch::Status::missing) << "round " << round;
    }
  }
}

// The batch test of witnesses, by one marking on a short period and class by class on a
// long one, against the literal test of each: lists mixing true witnesses, residues
// covered twice, residues of another class and residues past the period.
TEST(Witnesses, AllWitnessesAgreesWithTheLiteralTest) {
  std::mt19937_64 rng(11);
  for (const uint64_t period : {uint64_t{720}, uint64_t{3} << 17}) {
    std::vector<uint64_t> divisors;
    for (uint64_t d = 2; d <= period; ++d) {
      if (period % d == 0 && (d <= 64 || rng() % 4 == 0)) divisors.push_back(d);
    }
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
      std::vector<NodeClass> family;
      for (const uint64_t d : divisors) {
        if (rng() % 3 == 0) family.push_back({d, rng() % d});
      }
      std::vector<uint64_t> witnesses;
      bool want = true;
      for (size_t j = 0; j < family.size() && witnesses.size() < 4; ++j) {
        const NodeClass& c = family[j];
        uint64_t w = c.residue + c.modulus * (rng() % (period / c.modulus));
        for (uint64_t x = c.residue; x < period && rng() % 2 == 0; x += c.modulus) {
          if (is_witness(family, j, x)) w = x;
        }
        if (rng() % 8 == 0) w = period + c.residue;  // in the class, past the period
        witnesses.push_back(w);
        want = want && w < period && is_witness(family, j, w);
      }
      accepted += want ? 1 : 0;
      EXPECT_EQ(all_witnesses(family, witnesses, period), want)
          << "period " << period << " round " << round;
    }
    EXPECT_GT(accepted, 10) << "period " << period;  // both answers are exercised
    EXPECT_LT(accepted, 290) << "period " << period;
  }
}

}  // namespace
}  // namespace amberlode

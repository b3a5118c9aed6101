#include "search/exact/exact_search.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>

#include "search/exact/bound.h"
#include "search/exact/brute_force.h"
#include "search/exact/proof_writer.h"
#include "search/exact/symmetry.h"

namespace amberlode::exact {
namespace {

ExactProblem problem_of(const std::vector<uint32_t>& moduli) {
  ExactProblem problem;
  std::vector<u128> wide(moduli.begin(), moduli.end());
  EXPECT_EQ(make_problem(wide, problem), ProblemError::none);
  return problem;
}

std::vector<uint32_t> divisors_from(uint32_t period, uint32_t least) {
  std::vector<uint32_t> divisors;
  for (uint32_t d = least; d <= period; ++d) {
    if (period % d == 0) divisors.push_back(d);
  }
  return divisors;
}

// Every way the search can be run: the branching orders (two of which backtrack a lot
// before they find a cover), with and without the symmetry reduction, every bound, two
// seeds (the second with restarts).
std::vector<ExactOptions> every_configuration() {
  std::vector<ExactOptions> configurations;
  for (BranchOrder order :
       {BranchOrder::fewest_candidates, BranchOrder::first_residue, BranchOrder::most_candidates}) {
    for (bool symmetry : {true, false}) {
      for (BoundStrength bound :
           {BoundStrength::capacity, BoundStrength::gains, BoundStrength::slices}) {
        for (uint64_t seed : {0, 7}) {
          ExactOptions options;
          options.order = order;
          options.symmetry = symmetry;
          options.bound = bound;
          options.seed = seed;
          // Under the second seed, a restart every few nodes: only a walk that ends counts.
          if (seed != 0) options.restart_nodes = 3;
          configurations.push_back(options);
        }
      }
    }
  }
  return configurations;
}

std::string describe(const std::vector<uint32_t>& moduli, const ExactOptions& options) {
  std::string text = "moduli";
  for (uint32_t n : moduli) text += " " + std::to_string(n);
  text += " order " + std::to_string(static_cast<int>(options.order));
  text += options.symmetry ? " symmetry" : " no symmetry";
  text += " bound " + std::to_string(static_cast<int>(options.bound));
  return text + " seed " + std::to_string(options.seed);
}

// The search's answer against the brute force: the same existence, and a found cover that
// covers and holds no class without a residue of its own.
void expect_agrees(const std::vector<uint32_t>& moduli, const ExactOptions& options, bool exists) {
  SCOPED_TRACE(describe(moduli, options));
  ExactProblem problem = problem_of(moduli);
  Tracer silent;
  ExactResult result = exact_search(problem, options, silent);
  ASSERT_EQ(result.status, exists ? ExactResult::Status::found : ExactResult::Status::none);
  if (!exists) return;
  EXPECT_TRUE(literal_covers(moduli, result.residues, result.in_cover, problem.period));
  for (size_t j = 0; j < moduli.size(); ++j) {
    if (!result.in_cover[j]) continue;
    std::vector<bool> without = result.in_cover;
    without[j] = false;
    EXPECT_FALSE(literal_covers(moduli, result.residues, without, problem.period))
        << "class " << moduli[j] << " is redundant";
  }
}

TEST(ExactSearch, AgreesWithBruteForceOnRandomSubsetsOfDivisors) {
  std::mt19937_64 random(20270102);
  int found = 0;
  int refuted = 0;
  for (uint32_t period : {12, 18, 20, 24, 30, 36, 40, 48, 60}) {
    std::vector<uint32_t> divisors = divisors_from(period, 2);
    for (int trial = 0; trial < 12; ++trial) {
      std::vector<uint32_t> moduli;
      uint64_t choices = 1;
      uint64_t density = 0;  // sum of period / n
      for (uint32_t d : divisors) {
        if (random() % 3 != 0 && choices * d <= 2000000) {
          moduli.push_back(d);
          choices *= d;
          density += period / d;
        }
      }
      // Below density 1 nothing covers and the bound alone decides: not interesting.
      if (moduli.empty() || density < period) continue;
      uint32_t lcm = std::accumulate(moduli.begin(), moduli.end(), uint32_t{1},
                                     [](uint32_t a, uint32_t b) { return std::lcm(a, b); });
      bool exists = brute_force_cover(moduli, lcm).has_value();
      (exists ? found : refuted) += 1;
      for (const ExactOptions& options : every_configuration()) {
        expect_agrees(moduli, options, exists);
      }
    }
  }
  // The sample holds both answers in numbers.
  EXPECT_GE(found, 10);
  EXPECT_GE(refuted, 10);
}

TEST(ExactSearch, KnownCases) {
  struct Case {
    std::vector<uint32_t> moduli;
    bool exists;
    bool every_order = true;  // false: the default order only
  };
  const Case cases[] = {
      {{2, 3, 4, 6, 12}, true},  // the classic covering with least modulus 2
      {{2, 3, 6}, false},        // density 1, but 2 and 3 always meet
      // No covering from the divisors >= 3 of 60. A false cover would fail the literal check
      // under any order, and a rule that loses covers cannot show here: the default order
      // suffices (every order walks the whole tree, 3 s under the weakest bounds).
      {divisors_from(60, 3), false, false},
      {divisors_from(120, 3), true, false},  // ... but one from those of 120
      {divisors_from(72, 3), false, false},
      {{2, 4, 8, 16, 16 * 3}, false},       // density below 1 but for a sliver
      {{2, 4, 8, 16, 32, 64}, false},       // 63/64
      {{2, 3, 4, 6, 8, 16, 32, 96}, true},  // the sliver closed by 3, 6 and 96
  };
  for (const Case& c : cases) {
    for (const ExactOptions& options : every_configuration()) {
      if (c.every_order || options.order == BranchOrder::fewest_candidates) {
        expect_agrees(c.moduli, options, c.exists);
      }
    }
  }
}

TEST(ExactSearch, PartsOfASplitTogetherDecide) {
  for (uint32_t parts : {2u, 3u, 7u}) {
    for (auto [moduli, exists] :
         {std::pair{divisors_from(60, 3), false}, std::pair{divisors_from(120, 3), true},
          std::pair{std::vector<uint32_t>{2, 3, 4, 6, 12}, true}}) {
      SCOPED_TRACE(describe(moduli, {}) + " parts " + std::to_string(parts));
      ExactProblem problem = problem_of(moduli);
      Tracer silent;
      int found = 0;
      uint32_t depth = 0;
      for (uint32_t part = 0; part < parts; ++part) {
        ExactOptions options;
        options.order = BranchOrder::most_candidates;
        options.part = part;
        options.parts = parts;
        ExactResult result = exact_search(problem, options, silent);
        ASSERT_NE(result.status, ExactResult::Status::stopped);
        if (part == 0) depth = result.split_depth;
        EXPECT_EQ(result.split_depth, depth);  // every part splits at the same depth
        if (result.status == ExactResult::Status::found) {
          ++found;
          EXPECT_TRUE(literal_covers(moduli, result.residues, result.in_cover, problem.period));
        }
      }
      EXPECT_EQ(found > 0, exists);
    }
  }
}

TEST(ExactSearch, SameSeedSameWalk) {
  ExactProblem problem = problem_of(divisors_from(120, 3));
  Tracer silent;
  for (uint64_t seed : {0, 1, 99}) {
    ExactOptions options;
    options.seed = seed;
    ExactResult first = exact_search(problem, options, silent);
    ExactResult second = exact_search(problem, options, silent);
    ASSERT_EQ(first.status, ExactResult::Status::found);
    EXPECT_EQ(first.residues, second.residues);
    EXPECT_EQ(first.in_cover, second.in_cover);
    EXPECT_EQ(first.nodes, second.nodes);
  }
}

TEST(ExactSearch, ARestartForgetsTheTreeSoFar) {
  // Restarts every few nodes: the proof is the tree of the last walk alone, the same as
  // that walk's seed gives without restarts; the answer is the same either way.
  for (auto [moduli, exists] : {std::pair{divisors_from(72, 3), false},
                                std::pair{std::vector<uint32_t>{2, 3, 5, 6, 10, 15, 30}, false},
                                std::pair{divisors_from(120, 3), true}}) {
    SCOPED_TRACE(describe(moduli, {}));
    ExactProblem problem = problem_of(moduli);
    ExactOptions restarting;
    restarting.restart_nodes = 2;
    restarting.order = BranchOrder::most_candidates;
    ProofWriter restarted(problem.moduli);
    ExactResult result = exact_search(problem, restarting, restarted);
    ASSERT_EQ(result.status, exists ? ExactResult::Status::found : ExactResult::Status::none);
    EXPECT_NE(result.seed, 0u);  // it did restart
    ExactOptions once = restarting;
    once.restarts = false;
    once.seed = result.seed;
    ProofWriter whole(problem.moduli);
    ExactResult alone = exact_search(problem, once, whole);
    EXPECT_EQ(alone.status, result.status);
    EXPECT_EQ(restarted.text(), whole.text());
    EXPECT_GT(result.nodes, alone.nodes);  // the nodes of every walk
  }
}

TEST(ExactSearch, StopsOnTheNodeLimitAndTheFlagWithTheBestSoFar) {
  ExactProblem problem = problem_of(divisors_from(5040, 7));
  Tracer silent;
  ExactOptions limited;
  limited.node_limit = 50;
  ExactResult result = exact_search(problem, limited, silent);
  EXPECT_EQ(result.status, ExactResult::Status::stopped);
  EXPECT_LE(result.nodes, 51u);
  ASSERT_EQ(result.best_used.size(), problem.moduli.size());
  // The best partial placement leaves exactly the count it claims.
  std::vector<bool> covered(problem.period, false);
  for (size_t j = 0; j < problem.moduli.size(); ++j) {
    if (!result.best_used[j]) continue;
    for (uint32_t x = result.best_residues[j]; x < problem.period; x += problem.moduli[j]) {
      covered[x] = true;
    }
  }
  EXPECT_EQ(std::count(covered.begin(), covered.end(), false), result.best_uncovered);
  EXPECT_LT(result.best_uncovered, problem.period);

  std::atomic<bool> stop{true};
  ExactOptions flagged;
  flagged.stop = &stop;
  EXPECT_EQ(exact_search(problem, flagged, silent).status, ExactResult::Status::stopped);
}

TEST(ExactProblem, RefusesWhatItCannotTake) {
  struct Case {
    std::vector<u128> moduli;
    ProblemError error;
  };
  const Case cases[] = {
      {{}, ProblemError::empty},
      {{1, 2}, ProblemError::too_small},
      {{0}, ProblemError::too_small},
      {{3, 2, 3}, ProblemError::repeated},
      {{EXACT_PERIOD_LIMIT + 1}, ProblemError::period_too_large},
      {{u128{1} << 100, 3}, ProblemError::period_too_large},
      {{8191, 8192, 8193}, ProblemError::period_too_large},  // each small, the lcm not
      {{EXACT_PERIOD_LIMIT, 2}, ProblemError::none},
  };
  for (const Case& c : cases) {
    ExactProblem problem;
    EXPECT_EQ(make_problem(c.moduli, problem), c.error) << c.moduli.size();
  }
}

TEST(Bound, CapacityAndGainsOfAState) {
  // Classes 2, 3, 4 modulo 12 with 2 at 0: 6 uncovered (the odd residues).
  std::vector<uint32_t> moduli = {2, 3, 4};
  CoverState state(moduli, 12);
  state.place(0, 0);
  EXPECT_EQ(state.uncovered(), 6u);
  EXPECT_EQ(capacity(state), 4u + 3u);
  EXPECT_EQ(best_gains(state), 2u + 3u);  // 1 mod 3 holds 1 and 7; 1 mod 4 holds 1, 5, 9
  std::vector<uint32_t> primes = {2, 3};
  EXPECT_TRUE(cannot_cover(state, BoundStrength::gains, primes).closed);
  EXPECT_FALSE(cannot_cover(state, BoundStrength::capacity, primes).closed);
  state.forbid(2, 1);
  state.forbid(2, 3);
  EXPECT_EQ(best_gains(state), 2u);     // class 4 may hold only even residues, all covered
  EXPECT_EQ(capacity(state), 4u + 3u);  // it still may take a residue
  EXPECT_EQ(state.candidates(1), 1u);
  state.allow(2, 1);
  EXPECT_EQ(state.candidates(1), 2u);
}

// The best gains by their definition: for each unused class, the most uncovered residues
// of one allowed class a (mod n), residue by residue.
uint64_t literal_best_gains(const CoverState& state) {
  uint64_t total = 0;
  for (size_t j = 0; j < state.size(); ++j) {
    if (state.used(j)) continue;
    uint32_t best = 0;
    for (uint32_t a = 0; a < state.modulus(j); ++a) {
      if (!state.allowed(j, a)) continue;
      uint32_t gain = 0;
      for (uint32_t x = 0; x < state.period(); ++x) {
        gain += x % state.modulus(j) == a && !state.covered(x) ? 1 : 0;
      }
      best = std::max(best, gain);
    }
    total += best;
  }
  return total;
}

TEST(Bound, BestGainsAgreeWithTheDefinitionOnRandomStates) {
  // Moduli with and without multiples among them, so the tallies fold from classes used
  // and unused and from the period itself.
  std::mt19937_64 random(26);
  for (uint32_t period : {360u, 420u, 96u}) {
    std::vector<uint32_t> moduli;
    for (uint32_t d : divisors_from(period, 2)) {
      if (random() % 2 == 0) moduli.push_back(d);
    }
    for (int trial = 0; trial < 20; ++trial) {
      CoverState state(moduli, period);
      for (size_t j = 0; j < moduli.size(); ++j) {
        switch (random() % 3) {
          case 0:
            state.place(j, static_cast<uint32_t>(random() % moduli[j]));
            break;
          case 1:
            for (uint32_t a = 0; a < moduli[j]; ++a) {
              if (random() % 2 == 0) state.forbid(j, a);
            }
            break;
          default:
            break;
        }
      }
      EXPECT_EQ(best_gains(state), literal_best_gains(state)) << period << " " << trial;
    }
  }
}

// The group by its definition: every (u, t) of Z/M with u a unit, and the orbits of the
// maps that keep some classes in place, found by applying each map to each residue.
std::vector<uint32_t> literal_leaders(uint32_t group_modulus,
                                      const std::vector<std::pair<uint32_t, uint32_t>>& kept,
                                      uint32_t n) {
  std::vector<AffineMap> maps;
  for (uint32_t u = 0; u < group_modulus; ++u) {
    if (std::gcd(u, group_modulus) != 1) continue;
    for (uint32_t t = 0; t < group_modulus; ++t) {
      bool keeps = true;
      for (auto [m, a] : kept) keeps = keeps && (u * a + t) % m == a;
      if (keeps) maps.push_back({u, t});
    }
  }
  std::vector<int> orbit(n, -1);
  std::vector<uint32_t> leaders;
  for (uint32_t a = 0; a < n; ++a) {
    if (orbit[a] >= 0) continue;
    leaders.push_back(a);
    for (const AffineMap& g : maps) orbit[(g.unit * a + g.shift) % n] = static_cast<int>(a);
  }
  return leaders;
}

TEST(Symmetry, OrbitsOfTheMapsThatKeepClassesAgreeWithTheDefinition) {
  // Chains of placements (modulus, residue) in Z/M, each one's leaders checked against the
  // literal group after every step; the residues placed are leaders, as in the search.
  struct Case {
    uint32_t group_modulus;
    std::vector<uint32_t> moduli;
    uint32_t pick;  // which leader each step places: the last, to leave 0
  };
  const Case cases[] = {
      {12, {2, 3, 4, 6, 12}, 1},      {24, {4, 6, 8, 3, 12}, 1}, {36, {4, 6, 9, 12, 18}, 1},
      {60, {4, 5, 6, 10, 12, 15}, 1}, {60, {6, 10, 15, 4}, 0},   {72, {8, 9, 6, 12}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint32_t, uint32_t>> kept;
    std::vector<AffineMap> maps;
    for (size_t i = 0; i < c.moduli.size(); ++i) {
      uint32_t n = c.moduli[i];
      SCOPED_TRACE("Z/" + std::to_string(c.group_modulus) + " step " + std::to_string(i));
      std::vector<uint32_t> expected = literal_leaders(c.group_modulus, kept, n);
      std::vector<uint32_t> leaders = i == 0 ? std::vector<uint32_t>{0} : orbit_leaders(maps, n);
      ASSERT_EQ(leaders, expected);
      uint32_t a = c.pick == 0 ? leaders.front() : leaders.back();
      maps = i == 0 ? stabiliser_of_class(c.group_modulus, n, a) : keeping(maps, n, a);
      kept.emplace_back(n, a);
    }
  }
}

TEST(Symmetry, GroupModulusKeepsTheGroupSmall) {
  EXPECT_EQ(symmetry_modulus(240, 4), 240u);  // 240 * 64 / 4 maps
  // phi(9240) * 9240 / 7 is within the limit, phi(18480) * 18480 / 7 is not.
  EXPECT_EQ(symmetry_modulus(9240, 7), 9240u);
  EXPECT_EQ(symmetry_modulus(18480, 7), 9240u);
  EXPECT_EQ(symmetry_modulus(7, 7), 7u);
  std::vector<uint32_t> moduli = {2, 3};
  EXPECT_TRUE(acts_trivially(stabiliser_of_class(2, 2, 1), moduli));
  EXPECT_FALSE(acts_trivially(stabiliser_of_class(6, 2, 1), moduli));  // x -> x + 2
}

}  // namespace
}  // namespace amberlode::exact

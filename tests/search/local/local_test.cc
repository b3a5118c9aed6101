// The greedy completion, the tabu local search, the repair of holes and the portfolio, each
// held to a literal reference: coverage counted by marking every residue of Z/L, and every
// answer passed by the checker.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

#include "search/local/board.h"
#include "search/local/greedy.h"
#include "search/local/hole_repair.h"
#include "search/local/local_search.h"
#include "search/local/portfolio.h"

namespace amberlode::local {
namespace {

std::vector<u128> divisors_from(uint64_t period, uint64_t least) {
  std::vector<u128> moduli;
  for (uint64_t d = least; d <= period; ++d) {
    if (period % d == 0) moduli.push_back(d);
  }
  return moduli;
}

Board state_of(const std::vector<u128>& moduli) {
  std::vector<ResidueClass> classes;
  classes.reserve(moduli.size());
  for (const u128 n : moduli) classes.push_back({n, 0});
  return Board(classes);
}

// The literal count: every residue below `period` tested against every class.
uint64_t literal_uncovered(const std::vector<ResidueClass>& classes, uint64_t period) {
  uint64_t holes = 0;
  for (uint64_t x = 0; x < period; ++x) {
    holes += std::none_of(classes.begin(), classes.end(),
                          [&](const ResidueClass& c) { return x % c.modulus == c.residue; });
  }
  return holes;
}

bool checker_passes(const std::vector<ResidueClass>& classes) {
  u128 cutoff = 0;
  for (const ResidueClass& c : classes) cutoff = std::max(cutoff, c.modulus);
  return check_classes(cutoff, classes).kind == Verdict::Kind::pass;
}

TEST(Greedy, EachClassTakesTheLeastResidueOfFewestHoles) {
  for (const auto& [period, least] :
       {std::pair<uint64_t, uint64_t>{12, 2}, {360, 4}, {120, 3}, {240, 4}, {36, 2}}) {
    SCOPED_TRACE(period);
    const std::vector<u128> moduli = divisors_from(period, least);
    Board state = state_of(moduli);
    const std::vector<size_t> order = greedy_order(state);
    greedy_complete(state, order);
    // The reference: classes placed in increasing modulus, each at the least residue that
    // leaves the fewest holes among the classes placed before it.
    std::vector<ResidueClass> placed;
    for (const u128 n : moduli) {
      uint64_t best_count = UINT64_MAX;
      u128 best = 0;
      for (u128 a = 0; a < n; ++a) {
        placed.push_back({n, a});
        const uint64_t count = literal_uncovered(placed, period);
        placed.pop_back();
        if (count < best_count) best_count = count, best = a;
      }
      placed.push_back({n, best});
    }
    for (size_t i = 0; i < moduli.size(); ++i) EXPECT_EQ(state.residue(i), placed[i].residue) << i;
    EXPECT_EQ(state.uncovered(), literal_uncovered(placed, period));
  }
}

TEST(Greedy, OrderIsByModulusThenIndex) {
  Board state(std::vector<ResidueClass>{{6, 0}, {2, 0}, {3, 0}, {2, 1}});
  EXPECT_EQ(greedy_order(state), (std::vector<size_t>{1, 3, 2, 0}));
}

TEST(MinimalCover, DropsClassesWithoutAResidueOfTheirOwnAndStillCovers) {
  // 2, 3, 4, 6, 12 cover at 0, 0, 1, 1, 11; 8 at 1 and 24 at 5 are redundant, and so
  // (once they go) is nothing else.
  Board state(std::vector<ResidueClass>{{2, 0}, {3, 0}, {4, 1}, {6, 1}, {8, 1}, {12, 11}, {24, 5}});
  ASSERT_EQ(state.uncovered(), 0u);
  const std::vector<ResidueClass> cover = minimal_cover(state);
  EXPECT_EQ(cover.size(), 5u);
  EXPECT_TRUE(checker_passes(cover));
  EXPECT_EQ(literal_uncovered(cover, 24), 0u);
}

TEST(LocalSearch, FindsCoversTheCheckerPasses) {
  for (const auto& [period, least] :
       {std::pair<uint64_t, uint64_t>{360, 4}, {2520, 4}, {5040, 5}, {720, 4}}) {
    SCOPED_TRACE(period);
    Board state = state_of(divisors_from(period, least));
    LocalOptions options;
    options.seed = 11;
    options.step_limit = 200000;
    Observer silent;
    const LocalResult r = local_search(state, options, silent);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(state.uncovered(), 0u);
    EXPECT_TRUE(checker_passes(minimal_cover(state)));
  }
}

// No cover exists for the divisors >= 4 of 504, so the search runs to its step limit
// through restarts: the best family it keeps must be one it really reached.
TEST(LocalSearch, KeepsTheBestFamilyItReachedAndFrozenClassesStay) {
  const std::vector<u128> moduli = divisors_from(504, 4);
  Board state = state_of(moduli);
  greedy_complete(state, greedy_order(state));
  std::vector<u128> before(moduli.size());
  for (size_t i = 0; i < moduli.size(); ++i) before[i] = state.residue(i);
  LocalOptions options;
  options.seed = 3;
  options.step_limit = 20000;
  options.first_stall = 500;
  options.frozen.assign(moduli.size(), false);
  options.frozen[0] = options.frozen[5] = true;
  Observer silent;
  const LocalResult r = local_search(state, options, silent);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.steps, 20000u);
  EXPECT_GT(r.restarts, 0u);
  std::vector<ResidueClass> best;
  for (size_t i = 0; i < moduli.size(); ++i) {
    best.push_back({moduli[i], r.best_residues[i]});
    EXPECT_EQ(state.residue(i), r.best_residues[i]);
  }
  EXPECT_EQ(r.best_uncovered, literal_uncovered(best, 504));
  EXPECT_EQ(state.residue(0), before[0]);
  EXPECT_EQ(state.residue(5), before[5]);
}

TEST(LocalSearch, TheSameSeedWalksTheSameSteps) {
  // The divisors >= 4 of 360: greedy leaves 10 holes, and the walk to a cover takes restarts.
  const auto walk = [](uint64_t seed) {
    Board state = state_of(divisors_from(360, 4));
    greedy_complete(state, greedy_order(state));
    LocalOptions options;
    options.seed = seed;
    options.step_limit = 100000;
    options.first_stall = 20;
    Observer silent;
    return local_search(state, options, silent);
  };
  const LocalResult a = walk(9), b = walk(9), c = walk(10);
  ASSERT_TRUE(a.found);
  EXPECT_EQ(a.best_residues, b.best_residues);
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.restarts, b.restarts);
  EXPECT_EQ(a.improvements, b.improvements);
  // Another seed walks elsewhere (a fault that ignored the seed would agree).
  EXPECT_TRUE(c.found);
  EXPECT_NE(a.best_residues, c.best_residues);
}

TEST(HoleRepair, CoversTheHolesLeftByFreedClasses) {
  // A cover of the divisors >= 3 of 120 with two classes moved off their residues: the
  // repair, free to move them, puts the family back to covering.
  std::vector<u128> moduli = divisors_from(120, 3);
  Board state = state_of(moduli);
  LocalOptions options;
  options.step_limit = 100000;
  Observer silent;
  ASSERT_TRUE(local_search(state, options, silent).found);
  state.move(0, (state.residue(0) + 1) % state.modulus(0));
  state.move(2, (state.residue(2) + 1) % state.modulus(2));
  ASSERT_GT(state.uncovered(), 0u);
  Random random(1);
  RepairOptions repair;
  repair.free_classes = moduli.size();
  const RepairResult r = repair_holes(state, repair, random);
  EXPECT_TRUE(r.covered);
  EXPECT_EQ(state.uncovered(), 0u);
  EXPECT_TRUE(checker_passes(minimal_cover(state)));
}

TEST(HoleRepair, LeavesTheStateAsItWasWhenNoneCovers) {
  // 3, 4, 6, 12: density 5/6 < 1, no residues cover.
  const std::vector<u128> moduli = {3, 4, 6, 12};
  Board state = state_of(moduli);
  greedy_complete(state, greedy_order(state));
  std::vector<u128> before;
  for (size_t i = 0; i < moduli.size(); ++i) before.push_back(state.residue(i));
  const u128 holes = state.uncovered();
  Random random(2);
  RepairOptions repair;
  repair.free_classes = 4;
  EXPECT_FALSE(repair_holes(state, repair, random).covered);
  EXPECT_EQ(state.uncovered(), holes);
  for (size_t i = 0; i < moduli.size(); ++i) {
    EXPECT_EQ(state.residue(i), before[i]);
    EXPECT_TRUE(state.active(i));
  }
}

TEST(Portfolio, AnswersByMethod) {
  struct Case {
    uint64_t period, least;
    Method method;
    uint32_t jobs;
    PortfolioResult::Status status;
  };
  using S = PortfolioResult::Status;
  for (const Case& c : std::vector<Case>{{360, 4, Method::greedy, 1, S::stopped},
                                         {2520, 4, Method::greedy, 1, S::found},
                                         {360, 4, Method::local, 1, S::found},
                                         {360, 4, Method::local, 3, S::found},
                                         {60, 3, Method::automatic, 1, S::none},
                                         {60, 3, Method::automatic, 2, S::none},
                                         {60, 3, Method::exact, 1, S::none},
                                         {720, 4, Method::automatic, 2, S::found}}) {
    SCOPED_TRACE(testing::Message() << c.period << " " << c.least << " jobs " << c.jobs);
    const std::vector<u128> moduli = divisors_from(c.period, c.least);
    PortfolioOptions options;
    options.method = c.method;
    options.jobs = c.jobs;
    const PortfolioResult r = run_portfolio(moduli, options);
    ASSERT_EQ(r.status, c.status);
    if (r.status == S::found) {
      EXPECT_TRUE(checker_passes(r.classes));
    }
    if (r.status == S::stopped) {
      EXPECT_EQ(r.uncovered, literal_uncovered(r.classes, c.period));
    }
  }
}

TEST(Portfolio, OneJobAndOneSeedGiveTheSameAnswerAndStatistics) {
  // Greedy leaves holes here, so the answer comes from the tabu walk.
  const std::vector<u128> moduli = divisors_from(360, 4);
  PortfolioOptions options;
  options.method = Method::local;
  options.seed = 42;
  const PortfolioResult a = run_portfolio(moduli, options), b = run_portfolio(moduli, options);
  ASSERT_EQ(a.status, PortfolioResult::Status::found);
  EXPECT_EQ(a.classes.size(), b.classes.size());
  for (size_t i = 0; i < a.classes.size() && i < b.classes.size(); ++i) {
    EXPECT_EQ(a.classes[i].modulus, b.classes[i].modulus);
    EXPECT_EQ(a.classes[i].residue, b.classes[i].residue);
  }
  EXPECT_GT(a.steps, 0u);
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.restarts, b.restarts);
  EXPECT_EQ(a.repairs, b.repairs);
  EXPECT_EQ(a.nodes, b.nodes);
}

TEST(Portfolio, StopsWhenAskedWithTheBestFamily) {
  // Stopped before the first step: every plan still gives the family it holds, whose
  // count is the real one (one thread of auto takes turns of local and exact search). The
  // divisors >= 7 of 5040 are a case the exact search does not settle before it first looks
  // at the flag (those >= 4 of 504 it refutes within a millisecond).
  const std::vector<u128> moduli = divisors_from(5040, 7);
  for (const auto& [method, jobs] : {std::pair{Method::local, 2u},
                                     {Method::automatic, 1u},
                                     {Method::automatic, 3u},
                                     {Method::local, 1u}}) {
    SCOPED_TRACE(jobs);
    std::atomic<bool> stop{true};
    PortfolioOptions options;
    options.method = method;
    options.jobs = jobs;
    options.stop = &stop;
    const PortfolioResult r = run_portfolio(moduli, options);
    EXPECT_EQ(r.status, PortfolioResult::Status::stopped);
    EXPECT_EQ(r.uncovered, literal_uncovered(r.classes, 5040));
    EXPECT_GT(r.uncovered, 0u);
  }
}

TEST(Portfolio, OneThreadOfAutoTakesTheExactTurnOnlyWhenLocalSearchFails) {
  // The divisors >= 4 of 360: the first local turn covers, so no exact node is spent; for
  // those >= 3 of 60 no cover exists, and the exact turn refutes.
  PortfolioOptions options;
  options.seed = 1;
  const PortfolioResult found = run_portfolio(divisors_from(360, 4), options);
  ASSERT_EQ(found.status, PortfolioResult::Status::found);
  EXPECT_GT(found.steps, 0u);
  EXPECT_EQ(found.nodes, 0u);
  const PortfolioResult none = run_portfolio(divisors_from(60, 3), options);
  ASSERT_EQ(none.status, PortfolioResult::Status::none);
  EXPECT_GT(none.nodes, 0u);
}

}  // namespace
}  // namespace amberlode::local

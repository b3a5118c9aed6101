// The fast residue sweep against the literal one: every residue choice for small sets of
// moduli, thousands of seeded families near the decision boundaries under plans that
// force each path of the fast sweep, and known answers, some over periods far too long
// for the literal sweep.
#include "verify/sweep/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "oracle/greedy.h"
#include "oracle/marking_sweep.h"
#include "verify/coverage_literal.h"
#include "verify/sweep/block/block.h"
#include "verify/sweep/block/plan.h"
#include "verify/sweep_literal.h"

namespace amberlode {

void PrintTo(const SweepResult& r, std::ostream* os) {
  switch (r.kind) {
    case SweepResult::Kind::covers_minimally:
      *os << "covers_minimally";
      break;
    case SweepResult::Kind::uncovered:
      *os << "uncovered at " << to_decimal(r.residue);
      break;
    case SweepResult::Kind::not_essential:
      *os << "not_essential at class " << r.class_index;
      break;
  }
}

namespace {

using Kind = SweepResult::Kind;
using Classes = std::vector<ResidueClass>;

SweepResult uncovered(u128 r) { return {Kind::uncovered, r, 0}; }
SweepResult not_essential(size_t j) { return {Kind::not_essential, 0, j}; }
const SweepResult COVERS = {};

u128 period_of(const Classes& classes) {
  uint64_t l = 1;
  for (const ResidueClass& c : classes) l = std::lcm(l, static_cast<uint64_t>(c.modulus));
  return l;
}

std::string describe(const Classes& classes) {
  std::string s;
  for (const ResidueClass& c : classes)
    s += to_decimal(c.modulus) + ":" + to_decimal(c.residue) + " ";
  return s;
}

// Plans that steer the fast sweep down each of its paths: the checker's own; one word per
// block, so that every block boundary and the last partial word are met on short periods,
// with the calendar or with patterns; no patterns at all; several small patterns with the
// calendar taking the rest; one or two patterns under a tight budget.
const std::array<PlanOptions, 7> PLANS = {{
    {},
    {.block_shift = 6},
    {.block_shift = 6, .patterns_at_any_cost = true},
    {.block_shift = 7, .pattern_budget = 0},
    {.block_shift = 8, .max_pattern_period = 24, .patterns_at_any_cost = true},
    {.block_shift = 9,
     .pattern_budget = size_t{3} * 1024,
     .max_patterns = 2,
     .max_pattern_period = 360,
     .patterns_at_any_cost = true},
    {.block_shift = 16, .pattern_budget = size_t{40} * 1024, .patterns_at_any_cost = true},
}};

// Budgets that steer the split: ample (it must decide every family of the tests on its
// own), and tight enough that it gives up on most and the block sweep takes over.
constexpr SplitBudget AMPLE = {1 << 24, uint64_t{1} << 32, uint64_t{1} << 32};
constexpr SplitBudget TIGHT = {3, 40, 40};

// The split alone, from no prior knowledge: its result if it decides.
std::optional<SweepResult> split_alone(const Classes& classes, const SplitBudget& budget) {
  const SplitOutcome out = split_sweep(classes, static_cast<uint64_t>(period_of(classes)),
                                       std::vector<uint8_t>(classes.size(), 0), budget);
  if (!out.decided) return std::nullopt;
  return out.result;
}

// The literal verdict, after checking that the marking sweep, the split, the fallback to
// the block sweep and every plan of the block sweep give it too. Counts into *gave_up
// the times the split alone gave up under the tight budget, so that a caller can see
// that the fallback's path is really taken.
SweepResult expect_agreement(const Classes& classes, int* gave_up = nullptr) {
  const u128 period = period_of(classes);
  const SweepResult want = sweep_residues_literal(classes, period);
  EXPECT_EQ(oracle::marking_sweep(classes, period), want) << describe(classes);
  EXPECT_EQ(sweep_residues(classes, period), want) << describe(classes);
  const std::optional<SweepResult> split = split_alone(classes, AMPLE);
  EXPECT_TRUE(split.has_value()) << "split gave up: " << describe(classes);
  if (split) {
    EXPECT_EQ(*split, want) << "split: " << describe(classes);
  }
  const std::optional<SweepResult> tight = split_alone(classes, TIGHT);
  if (tight) {
    EXPECT_EQ(*tight, want) << "split, tight budget: " << describe(classes);
  } else if (gave_up != nullptr) {
    ++*gave_up;
  }
  EXPECT_EQ(sweep_residues(classes, period, TIGHT), want) << "fallback: " << describe(classes);
  // The report's coverage analysis agrees with the literal definitions on it too.
  expect_coverage_literal(classes, period, 10, true);
  for (size_t p = 0; p < PLANS.size(); ++p) {
    const SweepPlan plan = plan_sweep(classes, static_cast<uint32_t>(period), PLANS[p]);
    EXPECT_EQ(run_sweep(plan), want) << "plan " << p << ": " << describe(classes);
    if (want.kind == Kind::uncovered) {
      // The fallback behind a split that found a hole: the same smallest hole.
      PlanOptions coverage = PLANS[p];
      coverage.coverage_only = true;
      EXPECT_EQ(run_sweep(plan_sweep(classes, static_cast<uint32_t>(period), coverage)), want)
          << "plan " << p << ", coverage only: " << describe(classes);
    }
  }
  return want;
}

// Every choice of residues for a few sets of moduli, with the number that pass.
TEST(SweepExhaustive, EveryResidueChoiceAgrees) {
  struct Set {
    std::vector<uint32_t> moduli;
    int passes;
  };
  const Set sets[] = {
      {{2, 3, 4, 6, 12}, 24},  // the covers of Erdős's shape
      {{2, 4, 8, 16}, 0},      // densities sum below 1
      // Some residue mod 6 escapes the classes mod 2, 3 and 6 (no exact cover has distinct
      // moduli); of its five residues mod 30 the classes mod 5 and 10 take one each at most.
      {{2, 3, 5, 6, 10}, 0},
  };
  for (const Set& set : sets) {
    int passes = 0;
    std::vector<uint32_t> residue(set.moduli.size(), 0);
    for (;;) {
      Classes classes;
      for (size_t j = 0; j < set.moduli.size(); ++j) classes.push_back({set.moduli[j], residue[j]});
      if (expect_agreement(classes) == COVERS) ++passes;
      size_t j = 0;
      while (j < residue.size() && ++residue[j] == set.moduli[j]) residue[j++] = 0;
      if (j == residue.size()) break;
    }
    EXPECT_EQ(passes, set.passes) << "moduli from " << set.moduli.front();
  }
}

// Families drawn near the decision boundaries. Residues are chosen greedily (each class
// covering the most residues still open, ties broken at random), which mostly covers;
// the covers are then thinned to minimal ones or damaged, or built around one residue
// kept open at the start, the end or in between, and their residues shifted.
class FamilyMaker {
 public:
  explicit FamilyMaker(uint32_t seed) : rng_(seed) {}

  Classes make(uint32_t period) {
    std::vector<uint32_t> moduli = some_divisors(period);
    switch (pick(7)) {
      case 0:  // residues at random: holes early
        return with_residues(moduli, [&](uint32_t n) { return pick(n); });
      case 1:  // a greedy cover, usually with inessential classes
        return greedy(moduli, period, std::nullopt);
      case 2:  // a minimal cover
        return thinned(greedy(moduli, period, std::nullopt), period);
      case 3: {  // a minimal cover with one class removed or one residue moved
        Classes c = thinned(greedy(moduli, period, std::nullopt), period);
        const size_t j = pick(static_cast<uint32_t>(c.size()));
        if (c.size() > 1 && pick(2) == 0) {
          c.erase(c.begin() + static_cast<ptrdiff_t>(j));
        } else {
          c[j].residue = (c[j].residue + 1) % c[j].modulus;
        }
        return c;
      }
      case 4: {  // one residue left open on purpose: first, last or anywhere
        const uint32_t where = pick(3);
        const uint32_t hole = where == 0 ? 0 : where == 1 ? period - 1 : pick(period);
        return greedy(moduli, period, hole);
      }
      case 5: {  // a minimal cover and one more class, which cannot be essential
        Classes c = thinned(greedy(moduli, period, std::nullopt), period);
        const uint32_t n = moduli[pick(static_cast<uint32_t>(moduli.size()))];
        const auto at =
            std::find_if(c.begin(), c.end(), [&](const ResidueClass& k) { return k.modulus >= n; });
        if (at == c.end() || at->modulus != n) c.insert(at, {n, pick(n)});
        return c;
      }
      default: {  // a minimal cover, all residues shifted by one amount
        Classes c = thinned(greedy(moduli, period, std::nullopt), period);
        const uint32_t s = pick(period);
        for (ResidueClass& k : c) k.residue = (k.residue + s) % k.modulus;
        return c;
      }
    }
  }

  // A draw below n from the top bits of the generator's 64-bit output (whose sequence the
  // standard fixes) by a multiply-shift, so that the families, and the counts the test
  // expects of them, are the same with every standard library.
  uint32_t pick(uint32_t n) { return static_cast<uint32_t>((u128{rng_()} * n) >> 64); }

 private:
  template <class Residue>
  static Classes with_residues(const std::vector<uint32_t>& moduli, Residue residue) {
    Classes c;
    for (const uint32_t n : moduli) c.push_back({n, residue(n)});
    return c;
  }

  // Most divisors above 1 of the period, or all of them from a random least modulus on.
  std::vector<uint32_t> some_divisors(uint32_t period) {
    std::vector<uint32_t> all;
    for (uint32_t d = 2; d <= period; ++d) {
      if (period % d == 0) all.push_back(d);
    }
    std::vector<uint32_t> some;
    const uint32_t least = pick(4) == 0 ? 3 : 2;
    const bool sparse = pick(4) == 0;
    for (const uint32_t d : all) {
      if (d == period || (d >= least && (!sparse || pick(4) != 0))) some.push_back(d);
    }
    return some;
  }

  Classes greedy(const std::vector<uint32_t>& moduli, uint32_t period,
                 std::optional<uint32_t> hole) {
    return oracle::greedy_family(moduli, period, hole, [&](std::span<const uint32_t> best) {
      return pick(static_cast<uint32_t>(best.size()));
    });
  }

  // Drops the first inessential class, one at a time, until none is left.
  static Classes thinned(const Classes& c, uint32_t period) {
    std::vector<uint16_t> count(period, 0);
    for (const ResidueClass& k : c) {
      for (u128 r = k.residue; r < period; r += k.modulus) ++count[static_cast<size_t>(r)];
    }
    Classes kept;
    for (const ResidueClass& k : c) {
      bool own = false;
      for (u128 r = k.residue; r < period && !own; r += k.modulus) {
        own = count[static_cast<size_t>(r)] == 1;
      }
      if (own) {
        kept.push_back(k);
      } else {
        for (u128 r = k.residue; r < period; r += k.modulus) --count[static_cast<size_t>(r)];
      }
    }
    return kept;
  }

  std::mt19937_64 rng_;
};

TEST(SweepDifferential, SeededFamiliesAgree) {
  struct Periods {
    std::vector<uint32_t> periods;
    int families;  // for each period
  };
  const Periods groups[] = {
      // Short periods rich in divisors, some multiples of 64.
      {{12, 24, 36, 48, 60, 72, 96, 120, 144, 180, 192, 240, 360, 576}, 150},
      // A little above 64, 128, 256, 512 and 4096 (one-word blocks and longer), a prime.
      {{65, 66, 130, 132, 260, 264, 516, 520, 1040, 4100, 4104, 97}, 50},
      // Many classes over a few blocks of every plan.
      {{720, 840, 1260, 1440, 2520, 4032, 5040}, 40},
      // Around the checker's own block of 65536 residues: above it, and a multiple.
      {{65540, 66000, 69300, 196608}, 4},
  };
  FamilyMaker maker(20240601);
  int outcomes[3] = {0, 0, 0};
  int holes_first = 0;
  int holes_last = 0;
  int split_gave_up = 0;
  for (const Periods& g : groups) {
    for (const uint32_t period : g.periods) {
      for (int i = 0; i < g.families; ++i) {
        const Classes classes = maker.make(period);
        if (classes.empty()) continue;
        const SweepResult r = expect_agreement(classes, &split_gave_up);
        ++outcomes[static_cast<int>(r.kind)];
        if (r.kind == Kind::uncovered) {
          holes_first += r.residue == 0 ? 1 : 0;
          holes_last += r.residue + 1 == period_of(classes) ? 1 : 0;
        }
      }
    }
  }
  // The families do reach every kind of verdict, and holes at both ends of the period.
  EXPECT_GE(outcomes[static_cast<int>(Kind::covers_minimally)], 500);
  EXPECT_GE(outcomes[static_cast<int>(Kind::not_essential)], 300);
  EXPECT_GE(outcomes[static_cast<int>(Kind::uncovered)], 1000);
  EXPECT_GE(holes_first, 300);
  EXPECT_GE(holes_last, 80);
  EXPECT_GE(split_gave_up, 1000);
}

// Known verdicts, from every plan where the literal sweep can confirm them. The long
// periods are beyond the literal sweep in a unit test; their answers follow from how the
// families are made.
TEST(SweepKnownAnswers, Verdicts) {
  const uint32_t worst_period = 99459360;  // 2^5 3^3 5 7 11 13 23, not a multiple of 64
  Classes staircase;                       // 0 mod 2, 1 mod 4, 3 mod 8, ...: all but -1 modulo 2^26
  for (uint32_t e = 1; e <= 26; ++e)
    staircase.push_back({uint32_t{1} << e, (uint32_t{1} << (e - 1)) - 1});
  struct Case {
    const char* name;
    Classes classes;
    SweepResult want;
    bool literal_too;
  };
  const Case cases[] = {
      {"Erdős", {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}}, COVERS, true},
      {"two classes", {{2, 0}, {3, 0}}, uncovered(1), true},
      {"one class", {{7, 0}}, uncovered(1), true},
      {"Erdős and 0 mod 5",
       {{2, 0}, {3, 0}, {4, 1}, {5, 0}, {6, 5}, {12, 7}},
       not_essential(3),
       true},
      {"Erdős and 1 mod 24",
       {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}, {24, 1}},
       not_essential(5),
       true},
      {"period 10^8", {{256, 0}, {390625, 0}}, uncovered(1), true},
      {"Erdős and 7 mod L",
       {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}, {worst_period, 7}},
       not_essential(5),
       false},
      {"Erdős and L - 1 mod L",
       {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}, {worst_period, worst_period - 1}},
       not_essential(5),
       false},
      {"staircase to 2^26", staircase, uncovered((uint32_t{1} << 26) - 1), false},
      // Erdős's cover shifted by 53, and classes inside 4 mod 6 that leave it one residue
      // of its own, 64: the first of a block when blocks are 64 residues long.
      {"own residue opening a block",
       {{2, 1}, {3, 2}, {4, 2}, {6, 4}, {12, 0}, {24, 4}, {48, 40}, {96, 16}, {192, 160}},
       not_essential(5),
       true},
  };
  for (const Case& c : cases) {
    const u128 period = period_of(c.classes);
    if (c.literal_too) {
      EXPECT_EQ(expect_agreement(c.classes), c.want) << c.name;
    } else {
      EXPECT_EQ(sweep_residues(c.classes, period), c.want) << c.name;
    }
  }
}

}  // namespace
}  // namespace amberlode

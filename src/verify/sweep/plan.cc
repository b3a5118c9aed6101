// Choosing the periodic patterns and the classes to test; see plan.h.
#include "verify/sweep/plan.h"

#include <algorithm>

#include "verify/sweep/lattice.h"

namespace amberlode {

namespace {

// Relative costs for choosing patterns, in one unit: marking one residue of a class in a
// block (HIT), laying one word of a pattern over a block (WORD), and one stored bit of a
// pattern built before the sweep (BUILD). Measured with the sweep benchmark; they steer
// speed only, never the result.
constexpr int64_t HIT_COST = 4;
constexpr int64_t WORD_COST = 2;
constexpr int64_t BUILD_COST = 1;

constexpr uint32_t NO_CLASS = UINT32_MAX;

// The first class lying inside an earlier class i (n_i | n_j and a_j mod n_i = a_i):
// every residue of it is covered at least twice. Only the divisors of n_j are looked at.
size_t find_first_contained(std::span<const SweepClass> classes, const DivisorLattice& lattice,
                            std::span<const size_t> at) {
  std::vector<uint32_t> owner(lattice.size(), NO_CLASS);
  for (const SweepClass& c : classes) owner[at[c.index]] = c.index;
  for (const SweepClass& c : classes) {
    bool contained = false;
    lattice.for_each_divisor(at[c.index], [&](size_t d) {
      const uint32_t i = owner[d];
      if (i != NO_CLASS && i != c.index && c.residue % classes[i].modulus == classes[i].residue) {
        contained = true;
      }
    });
    if (contained) return c.index;
  }
  return classes.size();
}

// The chain of periods along which a pattern of period value(index) is built: the prime
// powers of the period multiplied in one at a time, smallest prime first, so that the
// last and widest level adds only the moduli divisible by the largest prime.
std::vector<uint32_t> build_levels(const DivisorLattice& lattice, size_t index) {
  std::vector<uint32_t> levels;
  uint32_t q = 1;
  for (size_t i = 0; i < lattice.prime_count(); ++i) {
    const unsigned e = lattice.exponent(index, i);
    for (unsigned t = 0; t < e; ++t) q *= lattice.prime(i);
    if (e > 0) levels.push_back(q);
  }
  return levels;
}

// The periods of the patterns of one choice, as lattice indices, and its modeled cost.
struct PatternChoice {
  std::vector<size_t> periods;
  int64_t cost = 0;
};

// Greedy choice of patterns of period at most `max_period`. A class left to the calendar
// costs one hit per residue, period / n over the sweep, and weight[d] holds that count
// for the class of modulus d; summed over the divisors of D it is what a pattern of
// period D saves. Each round takes the period of the largest net saving that still fits
// the memory budget, and the choice ends when none saves anything.
PatternChoice choose_patterns(const DivisorLattice& lattice, std::vector<uint64_t> weight,
                              uint32_t period, uint32_t max_period, const PlanOptions& options) {
  PatternChoice choice;
  size_t budget = options.pattern_budget;
  const int64_t words = period / 64;
  std::vector<uint64_t> saved(weight.size());
  while (choice.periods.size() < options.max_patterns) {
    saved = weight;
    lattice.sum_over_divisors(saved);
    size_t best = 0;
    int64_t best_gain = 0;
    for (size_t d = 1; d < lattice.size(); ++d) {  // not 1, the period of no modulus
      const uint32_t p = lattice.value(d);
      if (saved[d] == 0 || p > max_period || PeriodicPattern::bytes_for(p) > budget) continue;
      int64_t gain = static_cast<int64_t>(saved[d]) * HIT_COST;
      if (!options.patterns_at_any_cost) {
        gain -= words * WORD_COST + int64_t{PeriodicPattern::stored_period_for(p)} * BUILD_COST;
      }
      if (gain > best_gain) {
        best = d;
        best_gain = gain;
      }
    }
    if (best_gain <= 0) break;
    choice.periods.push_back(best);
    choice.cost -= best_gain;
    budget -= PeriodicPattern::bytes_for(lattice.value(best));
    lattice.for_each_divisor(best, [&](size_t d) { weight[d] = 0; });
  }
  return choice;
}

}  // namespace

SweepPlan plan_sweep(std::span<const ResidueClass> classes, uint32_t period,
                     const PlanOptions& options) {
  SweepPlan plan;
  plan.period = period;
  plan.block_shift = options.block_shift;
  plan.class_count = classes.size();

  std::vector<SweepClass> narrow;
  narrow.reserve(classes.size());
  for (size_t j = 0; j < classes.size(); ++j) {
    // Exact: see class.h.
    narrow.push_back({static_cast<uint32_t>(classes[j].modulus),
                      static_cast<uint32_t>(classes[j].residue), static_cast<uint32_t>(j)});
  }

  const DivisorLattice lattice(period);
  std::vector<size_t> at(narrow.size());  // each modulus's place in the lattice
  for (const SweepClass& c : narrow) at[c.index] = lattice.index_of(c.modulus);
  plan.known_inessential = find_first_contained(narrow, lattice, at);

  std::vector<uint64_t> weight(lattice.size(), 0);
  for (const SweepClass& c : narrow) weight[at[c.index]] = period / c.modulus;
  // The first pattern that the greedy choice takes is the one of the largest saving, which
  // may fill most of the budget and leave the rest of the classes to be hit one by one.
  // Choices under a few caps on the period are modeled (the costs are relative to no
  // patterns at all), and the cheapest is built.
  PatternChoice best;
  for (const uint32_t cap : {UINT32_MAX, uint32_t{1} << 20, uint32_t{1} << 19, uint32_t{1} << 18}) {
    PatternChoice c = choose_patterns(lattice, weight, period,
                                      std::min(cap, options.max_pattern_period), options);
    if (c.cost < best.cost) best = std::move(c);
  }

  std::vector<uint8_t> in_pattern(narrow.size(), 0);
  std::vector<SweepClass> members;
  members.reserve(narrow.size());
  plan.patterns.reserve(best.periods.size());
  for (const size_t d : best.periods) {
    const uint32_t p = lattice.value(d);
    members.clear();
    for (const SweepClass& c : narrow) {
      if (in_pattern[c.index] || p % c.modulus != 0) continue;
      members.push_back(c);
      in_pattern[c.index] = 1;
    }
    const PeriodicPattern& pattern = plan.patterns.emplace_back(members, build_levels(lattice, d));
    // Members in file order: only the first without a residue of its own matters.
    for (const SweepClass& c : members) {
      if (c.index >= plan.known_inessential) break;
      if (!pattern.has_own_residue(c)) plan.known_inessential = c.index;
    }
  }
  const size_t hits = static_cast<size_t>(std::count(in_pattern.begin(), in_pattern.end(), 0));
  plan.hit_classes.reserve(hits);
  plan.tested_pattern_classes.reserve(std::min(narrow.size() - hits, plan.known_inessential));
  for (const SweepClass& c : narrow) {
    if (!in_pattern[c.index]) {
      plan.hit_classes.push_back(c);
    } else if (c.index < plan.known_inessential) {
      plan.tested_pattern_classes.push_back(c);
    }
  }
  return plan;
}

}  // namespace amberlode

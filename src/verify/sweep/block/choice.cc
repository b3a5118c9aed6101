// The cost model and the greedy choice of patterns; see choice.h.
#include "verify/sweep/block/choice.h"

#include <algorithm>

#include "verify/sweep/block/pattern.h"

namespace amberlode {

namespace {

// Greedy choice of patterns of period at most `max_period`. A class left to the calendar
// costs one hit per residue, period / n over the sweep, and weight[d] holds that count
// for the class of modulus d; summed over the divisors of D it is what a pattern of
// period D saves. Each round takes the period of the largest net saving that still fits
// the memory budget, and the choice ends when none saves anything.
PatternChoice choose_under_cap(const DivisorLattice& lattice, std::vector<uint64_t> weight,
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

PatternChoice choose_patterns(const DivisorLattice& lattice, const std::vector<uint64_t>& weight,
                              uint32_t period, const PlanOptions& options) {
  PatternChoice best;
  for (const uint32_t cap : MODELED_PERIOD_CAPS) {
    PatternChoice c = choose_under_cap(lattice, weight, period,
                                       std::min(cap, options.max_pattern_period), options);
    if (c.cost < best.cost) best = std::move(c);
  }
  return best;
}

}  // namespace amberlode

// Making a sweep plan: the classes narrowed to 32 bits, the first class inside an earlier
// one (containment.h), the patterns chosen by the cost model (choice.h) and built, and the
// classes left to the calendar or to be tested; see plan.h.
#include "verify/sweep/block/plan.h"

#include <algorithm>

#include "verify/sweep/block/choice.h"
#include "verify/sweep/block/containment.h"
#include "verify/sweep/block/lattice.h"

namespace amberlode {

namespace {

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
  // Coverage only: no class is tested, as if the first were known inessential.
  plan.first_known_inessential =
      options.coverage_only ? 0 : find_first_contained(narrow, lattice, at);

  std::vector<uint64_t> weight(lattice.size(), 0);
  for (const SweepClass& c : narrow) weight[at[c.index]] = period / c.modulus;
  const PatternChoice best = choose_patterns(lattice, weight, period, options);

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
      if (c.index >= plan.first_known_inessential) break;
      if (!pattern.has_own_residue(c)) plan.first_known_inessential = c.index;
    }
  }
  const size_t hits = static_cast<size_t>(std::count(in_pattern.begin(), in_pattern.end(), 0));
  plan.hit_classes.reserve(hits);
  plan.tested_pattern_classes.reserve(std::min(narrow.size() - hits, plan.first_known_inessential));
  for (const SweepClass& c : narrow) {
    if (!in_pattern[c.index]) {
      plan.hit_classes.push_back(c);
    } else if (c.index < plan.first_known_inessential) {
      plan.tested_pattern_classes.push_back(c);
    }
  }
  return plan;
}

}  // namespace amberlode

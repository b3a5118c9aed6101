// Coverage counts through the counting split; see split_counts.h.
#include "search/split_counts.h"

#include "verify/count/counter.h"
#include "verify/count/restrict.h"

namespace amberlode {

namespace {

// The active classes as the counter takes them, each with weight 1 (the counter counts
// repeated classes by their weights, and uncovered residues do not depend on how copies
// are grouped), leaving out classes[skip].
std::vector<WeightedClass> weighted(std::span<const StateClass> classes, size_t skip) {
  std::vector<WeightedClass> out;
  out.reserve(classes.size());
  for (size_t j = 0; j < classes.size(); ++j) {
    if (j != skip && classes[j].active) out.push_back({classes[j].modulus, classes[j].residue, 1});
  }
  return out;
}

std::optional<uint64_t> count_uncovered(std::span<const WeightedClass> family, uint64_t period,
                                        uint64_t work_budget) {
  CountBudget budget{work_budget};
  return Counter(family, period, &budget).uncovered();
}

}  // namespace

std::optional<SplitCounts> SplitCounts::make(std::span<const StateClass> classes, uint64_t period,
                                             uint64_t work_budget) {
  const std::vector<WeightedClass> family = weighted(classes, classes.size());
  const std::optional<uint64_t> uncovered = count_uncovered(family, period, work_budget);
  if (!uncovered) return std::nullopt;
  return SplitCounts(period, work_budget, *uncovered);
}

std::optional<uint64_t> SplitCounts::uncovered_on(std::span<const StateClass> classes, size_t skip,
                                                  uint64_t n, uint64_t a) const {
  const std::vector<WeightedClass> family = weighted(classes, skip);
  const std::vector<WeightedClass> restricted = restrict_to_class(family, n, a);
  return count_uncovered(restricted, period_ / n, work_budget_);
}

std::optional<std::vector<uint64_t>> SplitCounts::first_holes(std::span<const StateClass> classes,
                                                              size_t count) const {
  const std::vector<WeightedClass> family = weighted(classes, classes.size());
  CountBudget budget{work_budget_};
  return Counter(family, period_, &budget).smallest_holes(count, period_);
}

}  // namespace amberlode

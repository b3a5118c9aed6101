// Coverage counts through the counting split; see split_counts.h.
#include "search/split_counts.h"

#include "verify/count/counter.h"
#include "verify/split/budget.h"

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

}  // namespace

std::optional<SplitCounts> SplitCounts::make(std::span<const StateClass> classes, uint64_t period,
                                             uint64_t work_budget) {
  WorkBudget budget{work_budget};
  const std::optional<uint64_t> uncovered =
      Counter(weighted(classes, classes.size()), period, &budget).uncovered();
  if (!uncovered) return std::nullopt;
  return SplitCounts(period, work_budget, *uncovered);
}

std::optional<std::vector<uint64_t>> SplitCounts::uncovered_on(
    std::span<const StateClass> classes, size_t skip, uint64_t n,
    std::span<const uint64_t> residues) const {
  WorkBudget budget{work_budget_};
  Counter counter(weighted(classes, skip), period_, &budget, n);
  std::vector<uint64_t> out;
  out.reserve(residues.size());
  for (const uint64_t a : residues) {
    const std::optional<uint64_t> holes = counter.uncovered_in_class(n, a);
    if (!holes) return std::nullopt;
    out.push_back(*holes);
  }
  return out;
}

std::optional<std::vector<uint64_t>> SplitCounts::uncovered_by_residue(
    std::span<const StateClass> classes, size_t skip, uint64_t n) const {
  WorkBudget budget{work_budget_};
  return Counter(weighted(classes, skip), period_, &budget, n).uncovered_by_residue(n);
}

std::optional<std::vector<uint64_t>> SplitCounts::first_holes(std::span<const StateClass> classes,
                                                              size_t count) const {
  WorkBudget budget{work_budget_};
  return Counter(weighted(classes, classes.size()), period_, &budget)
      .smallest_holes(count, period_);
}

}  // namespace amberlode

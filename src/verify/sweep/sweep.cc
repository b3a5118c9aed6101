// The checker's sweep: the marking pass over a prefix, then the split, then the block
// sweep behind it; see sweep.h.
#include "verify/sweep/sweep.h"

#include <algorithm>
#include <vector>

#include "verify/marking.h"
#include "verify/sweep/block/block.h"
#include "verify/sweep/block/plan.h"
#include "verify/sweep_literal.h"

namespace amberlode {

std::optional<SweepResult> sweep_residues(std::span<const ResidueClass> classes, u128 period,
                                          const SplitBudget& budget, SweepStats* stats) {
  SweepStats unused;
  SweepStats& said = stats != nullptr ? *stats : unused;
  said = {};
  // The narrow arithmetic of the fast sweeps is exact only for admitted families; anything
  // else (never produced by admission) takes the literal sweep. So do the shortest
  // periods, where at most LITERAL_LIMIT remainders are quicker than anything else.
  constexpr u128 LITERAL_LIMIT = 512;
  if (period == 0 || period * classes.size() <= LITERAL_LIMIT) {
    said.method = SweepStats::Method::literal;
    return sweep_residues_literal(classes, period);
  }
  if (period > UINT64_MAX) return std::nullopt;
  // Exact: period < 2^64.
  const uint64_t length = static_cast<uint64_t>(period);
  const uint64_t end = length <= MARKING_PERIOD ? length : PREFIX_RESIDUES;
  PrefixMarks prefix = mark_prefix(classes, end);
  said.method = SweepStats::Method::marking;
  if (prefix.has_hole) return SweepResult{SweepResult::Kind::uncovered, prefix.first_hole, 0};
  const auto first_not_shown = [&](const std::vector<uint8_t>& shown) {
    const auto j = std::find(shown.begin(), shown.end(), 0);
    if (j == shown.end()) return SweepResult{};
    return SweepResult{SweepResult::Kind::not_essential, 0, static_cast<size_t>(j - shown.begin())};
  };
  if (end == length) return first_not_shown(prefix.shown_essential);

  const SplitOutcome split =
      split_sweep(classes, length, std::move(prefix.shown_essential), budget);
  said.method = SweepStats::Method::split;
  said.split_nodes = split.nodes;
  said.split_work = split.work;
  if (split.decided) return split.result;
  said.method = SweepStats::Method::none;
  if (period <= SAFETY_LIMIT) {
    said.method = SweepStats::Method::block;
    // When the split has found a hole but not the smallest one, the block sweep stops at
    // that hole and needs no essentiality at all.
    PlanOptions options;
    options.coverage_only = split.has_hole;
    // Exact: period <= SAFETY_LIMIT < 2^32.
    return run_sweep(plan_sweep(classes, static_cast<uint32_t>(period), options));
  }
  return std::nullopt;
}

SweepResult sweep_residues(std::span<const ResidueClass> classes, u128 period, SweepStats* stats) {
  if (period > SAFETY_LIMIT) {  // never admitted
    if (stats != nullptr) *stats = {SweepStats::Method::literal, 0, 0};
    return sweep_residues_literal(classes, period);
  }
  // Decided: within SAFETY_LIMIT the block sweep stands behind the split.
  return *sweep_residues(classes, period, default_split_budget(period, classes.size()), stats);
}

std::optional<SweepResult> sweep_residues_within(std::span<const ResidueClass> classes, u128 period,
                                                 uint64_t work_budget) {
  if (period <= SAFETY_LIMIT) return sweep_residues(classes, period);
  return sweep_residues(classes, period,
                        SplitBudget{work_budget, work_budget, work_budget, SEARCH_PREFIX_RESIDUES});
}

}  // namespace amberlode

// The split sweep; see split.h. Three steps over one split tree (tree.h): the coverage
// pass in full mode; when it finds a hole, the search for the smallest one
// (hole_search.h), on a budget of its own; and when that search gives up, a marking pass
// over the first residues, where a hole that is early but past the caller's own prefix
// lies.
#include "verify/sweep/split/split.h"

#include <algorithm>

#include "verify/sweep/split/hole_search.h"
#include "verify/sweep/split/tree.h"

namespace amberlode {

SplitBudget default_split_budget(u128 period, size_t classes) {
  return {SPLIT_NODE_BUDGET, static_cast<uint64_t>(period / 64) + SPLIT_MIN_WORK,
          SEARCH_WORK_PER_CLASS * classes + SEARCH_MIN_WORK, SEARCH_PREFIX_RESIDUES};
}

SplitOutcome split_sweep(std::span<const ResidueClass> classes, uint64_t period,
                         std::vector<uint8_t> shown_essential, const SplitBudget& budget) {
  SplitTree tree(classes, period, std::move(shown_essential), budget);
  SplitOutcome out;
  const NodeStatus coverage = tree.visit(tree.root(), SplitTree::Mode::full);
  if (coverage == NodeStatus::covered) {
    out.decided = true;
    const std::vector<uint8_t>& found = tree.found();
    const auto first = std::find(found.begin(), found.end(), 0);
    if (first != found.end()) {
      out.result = {SweepResult::Kind::not_essential, 0,
                    static_cast<size_t>(first - found.begin())};
    }
  } else if (coverage == NodeStatus::hole) {
    out.has_hole = true;
    tree.start_search();
    uint64_t best = UINT64_MAX;
    const NodeStatus searched = search_least_hole(tree, &best);
    if (searched == NodeStatus::covered && best != UINT64_MAX) {
      out.decided = true;
      out.result = {SweepResult::Kind::uncovered, best, 0};
    } else if (searched == NodeStatus::over) {
      const uint64_t end = std::min(period, tree.budget().search_prefix);
      StretchMarks& marks = tree.marks();
      tree.add_work(marks.mark_coverage(tree.root(), end));
      const uint64_t hole = marks.first_hole();
      if (hole < end) {
        out.decided = true;
        out.result = {SweepResult::Kind::uncovered, hole, 0};
      }
    }
  }
  out.nodes = tree.nodes();
  out.work = tree.work();
  return out;
}

}  // namespace amberlode

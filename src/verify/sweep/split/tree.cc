// The split tree's recursion; see tree.h.
#include "verify/sweep/split/tree.h"

#include <algorithm>
#include <bit>

#include "base/limits.h"

namespace amberlode {

namespace {

// The nodes' lists and the trie's path never hold more than this when a split begins (or,
// for a family of more than MOST_CLASSES classes, which only a library caller's larger
// period limit admits, as much for each class as MOST_CLASSES classes would have); a
// family that would need more gives way as one past its budget does. One split adds at
// most LIST_BYTES_PER_CLASS a class of its node: its list of active classes and that of
// the others beside a class of modulus 1 (24 bytes a class each), the trie's entries (48),
// and the digits, one for each group of the trie passed through that no deeper group
// holds (8 bytes for each such group, at most one a class beside one a level).
constexpr size_t LIST_BYTES = size_t{512} * 1024;
constexpr size_t LIST_BYTES_PER_CLASS = 2 * 24 + 48 + 8 + 24;  // and a margin
static_assert(sizeof(SplitClass) <= 24 && sizeof(GroupWalk::Deep) <= 48);
constexpr size_t MEMO_BYTES = SplitMemo<MemoState>::bytes_for(SplitTree::MEMO_LIMITS, MOST_CLASSES);

// The split's whole state for an admitted family (at most MOST_CLASSES classes): the
// lists, the memo with its marks for comparing keys, the position hashes (8 bytes a
// class), the marks of a stretch of at most SEARCH_PREFIX_RESIDUES residues (two
// bitsets; a leaf's are shorter), the root's classes and a flag a class. It stays within
// 1 MiB whatever the family.
constexpr size_t ADMITTED_STATE_BYTES =
    LIST_BYTES + LIST_BYTES_PER_CLASS * MOST_CLASSES + MEMO_BYTES + size_t{8} * MOST_CLASSES +
    2 * SEARCH_PREFIX_RESIDUES / 8 + (sizeof(SplitClass) + 1) * MOST_CLASSES;
static_assert(ADMITTED_STATE_BYTES <= size_t{1} << 20);
static_assert(LEAF_PERIOD <= SEARCH_PREFIX_RESIDUES);

}  // namespace

SplitTree::SplitTree(std::span<const ResidueClass> classes, uint64_t period,
                     std::vector<uint8_t> shown_essential, const SplitBudget& budget)
    : period_(period),
      primes_(period),
      found_(std::move(shown_essential)),
      budget_(budget),
      list_budget_(std::max(LIST_BYTES, LIST_BYTES / MOST_CLASSES * classes.size())),
      node_limit_(budget.nodes),
      work_{budget.work},
      root_(split_root(classes, primes_)),
      keys_(classes.size()),
      memo_(classes.size(), MEMO_LIMITS) {}

uint16_t SplitTree::primes_of(std::span<const SplitClass> node) const {
  uint16_t mask = 0;
  for (const SplitClass& c : node) mask |= c.primes;
  return mask;
}

void SplitTree::remember(MemoKey key, std::span<const SplitClass> node, MemoState state) {
  // A later, stronger state replaces a weaker one.
  if (MemoState* known = memo_.find(key, node)) {
    *known = std::max(*known, state);
  } else {
    memo_.store(key, node, state);
  }
}

NodeStatus SplitTree::visit(std::span<const SplitClass> node, Mode mode) {
  if (!spend(node.size())) return NodeStatus::over;
  // A class of modulus 1 covers the whole subproblem. Two of them leave nobody a residue
  // of their own; one alone has one exactly where the others leave a hole.
  const SplitClass* whole = nullptr;
  size_t wholes = 0;
  for (const SplitClass& c : node) {
    if (c.modulus == 1) {
      whole = &c;
      ++wholes;
    }
  }
  if (wholes >= 2 || (wholes == 1 && (mode == Mode::exists || !sought(*whole)))) {
    return NodeStatus::covered;
  }
  if (wholes == 1) return visit_beside_whole(node, *whole);
  const uint16_t mask = primes_of(node);
  const uint64_t period = primes_.period_of(mask);
  // Density: the classes hold sum period / n residues with repeats; fewer than the
  // period leave a hole. Exact in 128 bits: each term is below 2^64, and there are fewer
  // terms than divisors of the period (under 2^17).
  u128 held = 0;
  for (const SplitClass& c : node) {
    held += period / c.modulus;
    if (held >= period) break;
  }
  if (held < period) return NodeStatus::hole;
  if (mode == Mode::full &&
      std::none_of(node.begin(), node.end(), [&](const SplitClass& c) { return sought(c); })) {
    mode = Mode::exists;
  }

  const MemoKey key = keys_.key_of(node, mask);
  const MemoState* found = memo_.find(key, node);
  const MemoState known = found != nullptr ? *found : MemoState::none;
  if (known == MemoState::has_hole) return NodeStatus::hole;
  if (known == MemoState::covers_full || (known == MemoState::covers && mode == Mode::exists)) {
    return NodeStatus::covered;
  }
  const NodeStatus s = period <= LEAF_PERIOD ? leaf(node, period, mode) : split(node, mask, mode);
  if (s == NodeStatus::hole) remember(key, node, MemoState::has_hole);
  if (s == NodeStatus::covered) {
    remember(key, node, mode == Mode::full ? MemoState::covers_full : MemoState::covers);
  }
  return s;
}

// A node with one class of modulus 1, still sought: the node is covered, and that class
// has a residue of its own exactly when the others leave a hole.
NodeStatus SplitTree::visit_beside_whole(std::span<const SplitClass> node,
                                         const SplitClass& whole) {
  const ScratchPool::Lease lease(&scratch_);
  std::vector<SplitClass>& others = (*lease).others;
  others.clear();
  others.reserve(node.size());
  for (const SplitClass& c : node) {
    if (&c != &whole) others.push_back(c);
  }
  const NodeStatus s = visit(others, Mode::exists);
  if (s == NodeStatus::over) return s;
  if (s == NodeStatus::hole) found_[whole.index] = 1;
  return NodeStatus::covered;
}

NodeStatus SplitTree::leaf(std::span<const SplitClass> node, uint64_t period, Mode mode) {
  work_.spend(mode == Mode::full ? marks_.mark(node, period) : marks_.mark_coverage(node, period));
  if (marks_.first_hole() < period) return NodeStatus::hole;
  if (mode == Mode::full) {
    for (const SplitClass& c : node) {
      if (sought(c) && marks_.has_own_residue(c)) found_[c.index] = 1;
    }
  }
  return within_work() ? NodeStatus::covered : NodeStatus::over;
}

NodeStatus SplitTree::split(std::span<const SplitClass> node, uint16_t mask, Mode mode) {
  return for_each_group(
      node, primes_.next(mask),
      [&](const Group&, std::span<const SplitClass> child) { return visit(child, mode); });
}

}  // namespace amberlode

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

// The split's whole state for an admitted family (at most MOST_CLASSES classes): the
// lists, the memo with its two lists for comparing keys and its position hashes (16 bytes
// a class), the marks of a stretch of at most SEARCH_PREFIX_RESIDUES residues (two
// bitsets; a leaf's are shorter), the root's classes and a flag a class. It stays within
// 1 MiB whatever the family.
constexpr size_t ADMITTED_STATE_BYTES = LIST_BYTES + LIST_BYTES_PER_CLASS * MOST_CLASSES +
                                        SplitMemo::MAX_BYTES + size_t{16} * MOST_CLASSES +
                                        2 * SEARCH_PREFIX_RESIDUES / 8 +
                                        (sizeof(SplitClass) + 1) * MOST_CLASSES;
static_assert(ADMITTED_STATE_BYTES <= size_t{1} << 20);
static_assert(SplitTree::LEAF_PERIOD <= SEARCH_PREFIX_RESIDUES);

}  // namespace

SplitTree::SplitTree(std::span<const ResidueClass> classes, uint64_t period,
                     std::vector<uint8_t> shown_essential, const SplitBudget& budget)
    : period_(period),
      primes_(factor_u64(period)),
      found_(std::move(shown_essential)),
      budget_(budget),
      list_budget_(std::max(LIST_BYTES, LIST_BYTES / MOST_CLASSES * classes.size())),
      memo_(classes.size()) {
  root_.reserve(classes.size());
  for (size_t j = 0; j < classes.size(); ++j) {
    // Exact: a_j < n_j <= period < 2^64, and j < k <= the divisor count of the period.
    SplitClass c{static_cast<uint64_t>(classes[j].modulus),
                 static_cast<uint64_t>(classes[j].residue), static_cast<uint32_t>(j), 0};
    for (size_t i = 0; i < primes_.size(); ++i) {
      if (c.modulus % primes_[i].prime == 0) c.primes |= uint16_t(1u << i);
    }
    root_.push_back(c);
  }
}

uint16_t SplitTree::primes_of(std::span<const SplitClass> node) const {
  uint16_t mask = 0;
  for (const SplitClass& c : node) mask |= c.primes;
  return mask;
}

uint64_t SplitTree::period_of(uint16_t mask) const {
  uint64_t m = 1;
  for (; mask != 0; mask &= uint16_t(mask - 1)) m *= primes_[std::countr_zero(mask)].power;
  return m;
}

size_t SplitTree::list_bytes() const {
  size_t bytes = 0;
  for (const std::unique_ptr<Scratch>& s : pool_) {
    bytes += (s->walk.active.capacity() + s->others.capacity()) * sizeof(SplitClass) +
             s->walk.deep.capacity() * sizeof(GroupWalk::Deep) +
             s->walk.digits.capacity() * sizeof(uint64_t);
  }
  return bytes;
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
  const uint64_t period = period_of(mask);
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

  const MemoKey key = memo_.key_of(node, mask);
  const MemoState known = memo_.find(key, node);
  if (known == MemoState::has_hole) return NodeStatus::hole;
  if (known == MemoState::covers_full || (known == MemoState::covers && mode == Mode::exists)) {
    return NodeStatus::covered;
  }
  const NodeStatus s = period <= LEAF_PERIOD ? leaf(node, period, mode) : split(node, mask, mode);
  if (s == NodeStatus::hole) memo_.store(key, node, MemoState::has_hole);
  if (s == NodeStatus::covered) {
    memo_.store(key, node, mode == Mode::full ? MemoState::covers_full : MemoState::covers);
  }
  return s;
}

// A node with one class of modulus 1, still sought: the node is covered, and that class
// has a residue of its own exactly when the others leave a hole.
NodeStatus SplitTree::visit_beside_whole(std::span<const SplitClass> node,
                                         const SplitClass& whole) {
  const Lease lease(this);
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
  work_ += mode == Mode::full ? marks_.mark(node, period) : marks_.mark_coverage(node, period);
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
      node, static_cast<size_t>(std::countr_zero(mask)),
      [&](const Group&, std::span<const SplitClass> child) { return visit(child, mode); });
}

}  // namespace amberlode

// The split's memo: what is stored is found again, under the key of the same set of class
// positions in any order and only under it; its table keeps its probe runs short as it
// fills up to its bound; a value that is a list counts its entries toward that bound.
#include "verify/split/memo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace amberlode {
namespace {

constexpr size_t CLASSES = 767;

std::vector<SplitClass> node_of(const std::vector<uint32_t>& positions) {
  std::vector<SplitClass> node;
  node.reserve(positions.size());
  for (const uint32_t j : positions) node.push_back({2, 1, j, 1});
  return node;
}

// The node {i, i + 97, i + 2 * 97, ...} of `size` positions of the family, wrapped.
std::vector<SplitClass> spread(uint32_t i, uint32_t size) {
  std::vector<uint32_t> positions;
  for (uint32_t j = 0; j < size; ++j) positions.push_back((i + j * 97) % CLASSES);
  return node_of(positions);
}

TEST(SplitMemo, FindsWhatWasStoredUnderTheSameSetOnly) {
  const NodeKeys keys(CLASSES);
  SplitMemo<uint64_t> memo(CLASSES, {1024, 64});
  const std::vector<SplitClass> a = node_of({3, 10, 700});
  const std::vector<SplitClass> a_reordered = node_of({700, 3, 10});
  const std::vector<SplitClass> b = node_of({3, 10, 701});
  const std::vector<SplitClass> shorter = node_of({3, 10});
  const uint16_t mask = 0b101;
  memo.store(keys.key_of(a, mask), a, 42);
  const uint64_t* found = memo.find(keys.key_of(a_reordered, mask), a_reordered);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, 42u);
  EXPECT_EQ(memo.find(keys.key_of(b, mask), b), nullptr);
  EXPECT_EQ(memo.find(keys.key_of(shorter, mask), shorter), nullptr);
  // The same positions with other primes still to split are another subproblem.
  EXPECT_EQ(memo.find(keys.key_of(a, 0b100), a), nullptr);
  // The same set under a hash forced equal to another set's is not taken for it.
  const MemoKey forged{keys.key_of(a, mask).hash, mask};
  EXPECT_EQ(memo.find(forged, b), nullptr);
}

// A lookup of a key not in the table probes to the end of its run, so a table let fill
// up has runs as long as itself, and on a full one a lookup never ends. The runs are
// checked after every store, before the next lookup could hang: at most half full, these
// keys make runs of at most 24 slots, and a full table of the first size (64) fails.
TEST(SplitMemo, ProbeRunsStayShortAsItFills) {
  constexpr size_t KEYS = 4096;
  const NodeKeys keys(CLASSES);
  SplitMemo<uint8_t> memo(CLASSES, {size_t{16} * 1024, KEYS, true});
  size_t stored = 0;
  for (uint32_t i = 0; stored < KEYS; ++i) {
    const std::vector<SplitClass> node = spread(i, 1 + i % 4);
    const MemoKey key = keys.key_of(node, static_cast<uint16_t>(i % 3));
    ASSERT_EQ(memo.find(key, node), nullptr) << "key " << i;
    memo.store(key, node, 1);
    ASSERT_NE(memo.find(key, node), nullptr) << "key " << i;
    ++stored;
    ASSERT_LE(memo.longest_run(), 48u) << "after " << stored << " keys";
  }
  // Past its bound the memo takes no more, and still answers for what it holds.
  const std::vector<SplitClass> extra = spread(5000, 2);
  memo.store(keys.key_of(extra, 7), extra, 1);
  EXPECT_EQ(memo.find(keys.key_of(extra, 7), extra), nullptr);
  const std::vector<SplitClass> first = spread(0, 1);
  EXPECT_NE(memo.find(keys.key_of(first, 0), first), nullptr);
}

// Elements are the keys' positions and the entries of list values: a list that would pass
// the bound is not stored, a smaller one still is.
TEST(SplitMemo, ListValuesCountTowardTheBound) {
  const NodeKeys keys(CLASSES);
  SplitMemo<std::vector<uint64_t>> memo(CLASSES, {10, 64});
  const std::vector<SplitClass> a = node_of({1, 2});
  const std::vector<SplitClass> b = node_of({3, 4});
  memo.store(keys.key_of(a, 1), a, std::vector<uint64_t>(9, 7));  // 2 + 9 > 10
  EXPECT_EQ(memo.find(keys.key_of(a, 1), a), nullptr);
  memo.store(keys.key_of(b, 1), b, std::vector<uint64_t>(8, 7));  // 2 + 8 = 10
  ASSERT_NE(memo.find(keys.key_of(b, 1), b), nullptr);
  EXPECT_EQ(memo.find(keys.key_of(b, 1), b)->size(), 8u);
}

}  // namespace
}  // namespace amberlode

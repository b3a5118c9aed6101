// The split's memo: what is stored is found again, under the key of the same set of class
// positions in any order and only under it, and its table keeps its probe runs short as
// it fills up to its bound.
#include "verify/split/memo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace amberlode {
namespace {

struct Class {
  uint32_t index;
};

// The node {i, i + 1, ..., i + size - 1} of a family of 767 classes, from `i` on, wrapped.
std::vector<Class> node_of(uint32_t i, uint32_t size) {
  std::vector<Class> node;
  for (uint32_t j = 0; j < size; ++j) node.push_back({(i + j * 97) % 767});
  return node;
}

TEST(SplitMemo, FindsWhatWasStoredUnderTheSameSetOnly) {
  SplitMemo memo(767);
  const std::vector<Class> a = {{3}, {10}, {700}};
  const std::vector<Class> a_reordered = {{700}, {3}, {10}};
  const std::vector<Class> b = {{3}, {10}, {701}};
  const uint16_t mask = 0b101;
  memo.store(memo.key_of(std::span<const Class>(a), mask), std::span<const Class>(a),
             MemoState::covers);
  EXPECT_EQ(memo.find(memo.key_of(std::span<const Class>(a_reordered), mask),
                      std::span<const Class>(a_reordered)),
            MemoState::covers);
  EXPECT_EQ(memo.find(memo.key_of(std::span<const Class>(b), mask), std::span<const Class>(b)),
            MemoState::none);
  // The same positions with other primes still to split are another subproblem.
  EXPECT_EQ(memo.find(memo.key_of(std::span<const Class>(a), 0b100), std::span<const Class>(a)),
            MemoState::none);
  // A stronger state replaces a weaker one, never the reverse.
  memo.store(memo.key_of(std::span<const Class>(a), mask), std::span<const Class>(a),
             MemoState::covers_full);
  memo.store(memo.key_of(std::span<const Class>(a), mask), std::span<const Class>(a),
             MemoState::covers);
  EXPECT_EQ(memo.find(memo.key_of(std::span<const Class>(a), mask), std::span<const Class>(a)),
            MemoState::covers_full);
}

// A lookup of a key not in the table probes to the end of its run, so a table let fill
// up has runs as long as itself, and on a full one a lookup never ends. The runs are
// checked after every store, before the next lookup could hang: at most half full, these
// keys make runs of at most 24 slots, and a full table of the first size (64) fails.
TEST(SplitMemo, ProbeRunsStayShortAsItFills) {
  SplitMemo memo(767);
  size_t stored = 0;
  for (uint32_t i = 0; stored < SplitMemo::MAX_ENTRIES; ++i) {
    const std::vector<Class> node = node_of(i, 1 + i % 4);
    const std::span<const Class> span(node);
    const MemoKey key = memo.key_of(span, static_cast<uint16_t>(i % 3));
    ASSERT_EQ(memo.find(key, span), MemoState::none) << "key " << i;
    memo.store(key, span, MemoState::has_hole);
    ASSERT_EQ(memo.find(key, span), MemoState::has_hole) << "key " << i;
    ++stored;
    ASSERT_LE(memo.longest_run(), 48u) << "after " << stored << " keys";
  }
  // Past its bound the memo takes no more, and still answers for what it holds.
  const std::vector<Class> extra = node_of(5000, 2);
  const MemoKey key = memo.key_of(std::span<const Class>(extra), 7);
  memo.store(key, std::span<const Class>(extra), MemoState::covers);
  EXPECT_EQ(memo.find(key, std::span<const Class>(extra)), MemoState::none);
  const std::vector<Class> first = node_of(0, 1);
  EXPECT_EQ(memo.find(memo.key_of(std::span<const Class>(first), 0), std::span<const Class>(first)),
            MemoState::has_hole);
}

}  // namespace
}  // namespace amberlode

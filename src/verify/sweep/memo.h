// The memo of the split sweep: equal active sets give equal subproblems, so what was
// decided about one (it has a hole; it covers; it covers and every class still looked for
// has been looked for) holds for every later subproblem with the same classes. A
// subproblem's key is its set of classes, each as (file position, projected modulus),
// which fixes the projected residue too; it is hashed without regard to order, stored in
// the order it comes in, and checked exactly (both sides sorted) on a hit, which is rare. The memo
// holds at most MAX_PAIRS classes of keys and then stops taking more: it only saves work, never
// changes a result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace amberlode {

enum class MemoState : uint8_t { none, covers, covers_full, has_hole };

struct MemoKey {
  uint64_t hash;
};

class SplitMemo {
 public:
  // 256 KiB of keys (16 bytes a class): with the trie's and the nodes' lists, the split's
  // state stays well within 1 MiB (see sweep.cc).
  static constexpr size_t MAX_PAIRS = size_t{16} * 1024;

  template <class Class>
  MemoKey key_of(std::span<const Class> node) const {
    uint64_t h = node.size();
    for (const Class& c : node) h += mix((uint64_t{c.index} << 40) ^ c.modulus);
    return {h};
  }

  template <class Class>
  MemoState find(MemoKey key, std::span<const Class> node) {
    const auto hit = index_.find(key.hash);
    if (hit == index_.end()) return MemoState::none;
    const Entry& e = entries_[hit->second];
    return e.size == node.size() && same_set(e, node) ? e.state : MemoState::none;
  }

  // Records `state` for the node (a later, stronger state replaces a weaker one).
  template <class Class>
  void store(MemoKey key, std::span<const Class> node, MemoState state) {
    const auto hit = index_.find(key.hash);
    if (hit != index_.end()) {
      Entry& e = entries_[hit->second];
      if (e.size == node.size() && same_set(e, node)) e.state = std::max(e.state, state);
      return;  // a different set under the same hash: the first keeps the place
    }
    if (pairs_.size() + node.size() > MAX_PAIRS) return;
    index_.emplace(key.hash, entries_.size());
    entries_.push_back({pairs_.size(), node.size(), state});
    for (const Class& c : node) pairs_.push_back({c.index, c.modulus});
  }

 private:
  struct Entry {
    size_t offset;
    size_t size;
    MemoState state;
  };

  static uint64_t mix(uint64_t x) {  // a 64-bit finaliser: every input bit moves every output bit
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9;
    x ^= x >> 27;
    x *= 0x94d049bb133111eb;
    return x ^ (x >> 31);
  }

  template <class Class>
  bool same_set(const Entry& e, std::span<const Class> node) {
    scratch_.assign(pairs_.begin() + static_cast<ptrdiff_t>(e.offset),
                    pairs_.begin() + static_cast<ptrdiff_t>(e.offset + e.size));
    other_.clear();
    for (const Class& c : node) other_.push_back({c.index, c.modulus});
    std::sort(scratch_.begin(), scratch_.end());
    std::sort(other_.begin(), other_.end());
    return scratch_ == other_;
  }

  std::unordered_map<uint64_t, size_t> index_;
  std::vector<Entry> entries_;
  std::vector<std::pair<uint64_t, uint64_t>> pairs_;  // the keys, one after the other
  std::vector<std::pair<uint64_t, uint64_t>> scratch_;
  std::vector<std::pair<uint64_t, uint64_t>> other_;
};

}  // namespace amberlode

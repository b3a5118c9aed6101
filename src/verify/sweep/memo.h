// The memo of the split sweep: equal active sets give equal subproblems, so what was
// decided about one (it has a hole; it covers; it covers and every class still looked for
// has been looked for) holds for every later subproblem with the same classes. A
// subproblem's key is its set of classes, each as (file position, projected modulus),
// which fixes the projected residue too; it is hashed without regard to order and checked
// exactly on a hit. The memo holds at most MAX_WORDS words of keys and then stops taking
// more: it only saves work, never changes a result.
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
  // 256 KiB of keys: with the trie's and the nodes' lists, the split's state stays well
  // within 1 MiB (see sweep.cc).
  static constexpr size_t MAX_WORDS = 32 * 1024;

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
    if (e.size != 2 * node.size()) return MemoState::none;
    sorted_of(node);
    if (!std::equal(scratch_.begin(), scratch_.end(), words_.begin() + e.offset)) {
      return MemoState::none;
    }
    return e.state;
  }

  // Records `state` for the node (a later, stronger state replaces a weaker one).
  template <class Class>
  void store(MemoKey key, std::span<const Class> node, MemoState state) {
    const auto hit = index_.find(key.hash);
    if (hit != index_.end()) {
      Entry& e = entries_[hit->second];
      sorted_of(node);
      if (e.size == scratch_.size() &&
          std::equal(scratch_.begin(), scratch_.end(), words_.begin() + e.offset)) {
        e.state = std::max(e.state, state);
      }
      return;  // a different set under the same hash: the first keeps the place
    }
    if (words_.size() + 2 * node.size() > MAX_WORDS) return;
    sorted_of(node);
    index_.emplace(key.hash, entries_.size());
    entries_.push_back({words_.size(), scratch_.size(), state});
    words_.insert(words_.end(), scratch_.begin(), scratch_.end());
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
  void sorted_of(std::span<const Class> node) {
    pairs_.clear();
    for (const Class& c : node) pairs_.push_back({c.index, c.modulus});
    std::sort(pairs_.begin(), pairs_.end());
    scratch_.clear();
    for (const auto& [index, modulus] : pairs_) {
      scratch_.push_back(index);
      scratch_.push_back(modulus);
    }
  }

  std::unordered_map<uint64_t, size_t> index_;
  std::vector<Entry> entries_;
  std::vector<uint64_t> words_;
  std::vector<std::pair<uint64_t, uint64_t>> pairs_;
  std::vector<uint64_t> scratch_;
};

}  // namespace amberlode

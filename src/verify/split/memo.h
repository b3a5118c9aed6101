// The memo of the split sweep: equal active sets give equal subproblems, so what was
// decided about one (it has a hole; it covers; it covers and every class still looked for
// has been looked for) holds for every later subproblem with the same classes.
//
// A subproblem's key is its set of class positions and its mask of primes still to split
// (the primes of its projected moduli). The two fix the projected classes: primes are
// split smallest first, so two subproblems with the same classes but different projections
// would differ in a prime that one of them has split and the other has not, and that prime
// would show in the other's mask. The set is hashed without regard to order, stored in the
// order it comes in, and checked exactly on a hit. The memo holds at most MAX_POSITIONS positions
// of keys (4 bytes each) and then stops taking more: it only saves work, never changes a result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace amberlode {

enum class MemoState : uint8_t { none, covers, covers_full, has_hole };

struct MemoKey {
  uint64_t hash;
  uint16_t mask;
};

class SplitMemo {
 public:
  // 64 KiB of keys, taken in one step when the first key is stored, so that the memo never
  // holds two copies while it grows, and at most MAX_ENTRIES keys: with their entries and
  // the table (two slots a key at most) the memo stays within MAX_BYTES, beside its two
  // lists for comparing keys (4 bytes a class of the node) and its position hashes (8
  // bytes a class of the family).
  static constexpr size_t MAX_POSITIONS = size_t{16} * 1024;
  static constexpr size_t MAX_ENTRIES = 4096;

  // For a family of `classes` classes: each position's share of a key's hash is mixed
  // once here, not in every node it is in.
  explicit SplitMemo(size_t classes) : position_hash_(classes) {
    for (size_t j = 0; j < classes; ++j) position_hash_[j] = mix(j);
  }

  template <class Class>
  MemoKey key_of(std::span<const Class> node, uint16_t mask) const {
    uint64_t h = mix(node.size() ^ (uint64_t{mask} << 32));
    for (const Class& c : node) h += position_hash_[c.index];
    return {h, mask};
  }

  template <class Class>
  MemoState find(MemoKey key, std::span<const Class> node) {
    const size_t slot = slot_of(key.hash);
    if (table_.empty() || table_[slot] == EMPTY) return MemoState::none;
    const Entry& e = entries_[table_[slot]];
    return e.hash == key.hash && same_set(e, key, node) ? e.state : MemoState::none;
  }

  // The longest run of occupied slots of the table, wrapping round its end (its size when
  // it is full): a lookup probes at most one slot more. The table grows before it is more
  // than half full, which keeps the runs of well-mixed hashes short.
  size_t longest_run() const {
    size_t longest = 0;
    size_t run = 0;
    // Twice round, so that a run through the end of the table is counted whole.
    for (size_t i = 0; i < 2 * table_.size() && longest < table_.size(); ++i) {
      run = table_[i % table_.size()] == EMPTY ? 0 : run + 1;
      longest = std::max(longest, std::min(run, table_.size()));
    }
    return longest;
  }

  // Records `state` for the node (a later, stronger state replaces a weaker one).
  template <class Class>
  void store(MemoKey key, std::span<const Class> node, MemoState state) {
    if (!table_.empty()) {
      const uint32_t at = table_[slot_of(key.hash)];
      if (at != EMPTY) {
        Entry& e = entries_[at];
        if (e.hash == key.hash && same_set(e, key, node)) e.state = std::max(e.state, state);
        return;  // a different set under the same hash: the first keeps the place
      }
    }
    if (positions_.size() + node.size() > MAX_POSITIONS || entries_.size() == MAX_ENTRIES) return;
    if (positions_.empty()) positions_.reserve(MAX_POSITIONS);
    if (2 * (entries_.size() + 1) > table_.size()) grow();
    table_[slot_of(key.hash)] = static_cast<uint32_t>(entries_.size());
    // Exact: offsets and sizes stay within MAX_POSITIONS.
    entries_.push_back({key.hash, static_cast<uint32_t>(positions_.size()),
                        static_cast<uint32_t>(node.size()), key.mask, state});
    for (const Class& c : node) positions_.push_back(c.index);
  }

 private:
  struct Entry {
    uint64_t hash;
    uint32_t offset;
    uint32_t size;
    uint16_t mask;
    MemoState state;
  };
  static constexpr uint32_t EMPTY = UINT32_MAX;

 public:
  static constexpr size_t MAX_BYTES =
      MAX_POSITIONS * 4 + MAX_ENTRIES * sizeof(Entry) + 2 * MAX_ENTRIES * sizeof(uint32_t);

 private:
  static uint64_t mix(uint64_t x) {  // a 64-bit finaliser: every input bit moves every output bit
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9;
    x ^= x >> 27;
    x *= 0x94d049bb133111eb;
    return x ^ (x >> 31);
  }

  // Open addressing with linear probing; a slot holds the first entry stored under it.
  size_t slot_of(uint64_t hash) const {
    if (table_.empty()) return 0;
    const size_t mask = table_.size() - 1;
    size_t slot = static_cast<size_t>(hash) & mask;
    while (table_[slot] != EMPTY && entries_[table_[slot]].hash != hash) slot = (slot + 1) & mask;
    return slot;
  }

  void grow() {
    table_.assign(std::max<size_t>(64, 2 * table_.size()), EMPTY);
    for (size_t i = 0; i < entries_.size(); ++i) {
      table_[slot_of(entries_[i].hash)] = static_cast<uint32_t>(i);
    }
  }

  // Both sides sorted: a hash that matches is nearly always a hit, and hits are rare.
  template <class Class>
  bool same_set(const Entry& e, MemoKey key, std::span<const Class> node) {
    if (e.mask != key.mask || e.size != node.size()) return false;
    stored_.assign(positions_.begin() + e.offset, positions_.begin() + e.offset + e.size);
    given_.clear();
    for (const Class& c : node) given_.push_back(c.index);
    std::sort(stored_.begin(), stored_.end());
    std::sort(given_.begin(), given_.end());
    return stored_ == given_;
  }

  std::vector<uint64_t> position_hash_;
  std::vector<uint32_t> table_;  // entry numbers, a power of two of slots, or none yet
  std::vector<Entry> entries_;
  std::vector<uint32_t> positions_;  // the keys' class positions, one key after another
  std::vector<uint32_t> stored_;
  std::vector<uint32_t> given_;
};

}  // namespace amberlode

// The split's memo: equal nodes are equal subproblems, so what was found for one holds for
// every later node with the same classes.
//
// A node's key is its set of class positions and its mask of primes still to split (the
// primes of its projected moduli). The two fix the projected classes whatever order the
// primes were split in: a class's projection keeps exactly the primes of its modulus that
// are in the mask, with the residue reduced modulo what they make. So one memo serves
// splits made in different orders, and an answer stored under a key stands for any node
// with that key. The set is hashed without regard to order (a sum of the positions'
// hashes), stored in the order it comes in, and compared exactly on a hit: a mark per
// position of the family, stamped anew for each comparison.
//
// The memo holds at most a given number of elements (the keys' positions and, for a value
// that is a list, its entries: MemoTraits) and of keys, and then stops taking more: it
// only saves work, never changes an answer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/hash.h"
#include "verify/split/node.h"

namespace amberlode {

// How many elements a value holds toward the memo's bound: none for a number or a state,
// one an entry for a list.
template <class Value>
struct MemoTraits {
  static size_t elements(const Value&) { return 0; }
};
template <class T>
struct MemoTraits<std::vector<T>> {
  static size_t elements(const std::vector<T>& v) { return v.size(); }
};

struct MemoKey {
  uint64_t hash;
  uint16_t mask;
};

// The keys of the nodes of one family: each position's share of a key's hash is mixed
// once here, not in every node it is in.
class NodeKeys {
 public:
  explicit NodeKeys(size_t classes) : position_hash_(classes) {
    for (size_t j = 0; j < classes; ++j) position_hash_[j] = hash64(j);
  }
  MemoKey key_of(std::span<const SplitClass> node, uint16_t mask) const {
    uint64_t h = hash64(node.size() ^ (uint64_t{mask} << 32));
    for (const SplitClass& c : node) h += position_hash_[c.index];
    return {h, mask};
  }
  size_t classes() const { return position_hash_.size(); }

 private:
  std::vector<uint64_t> position_hash_;
};

// What a memo holds at most.
struct MemoLimits {
  size_t elements;  // positions of keys and entries of values, 4 bytes each at most
  size_t keys;
  // Takes room for every element when the first key is stored, so that the memo never
  // holds two copies of its positions while it grows.
  bool reserve = false;
};

template <class Value>
class SplitMemo {
 public:
  // For a family of `classes` classes.
  SplitMemo(size_t classes, MemoLimits limits) : classes_(classes), limits_(limits) {}

  // The value stored under the node, or null.
  Value* find(MemoKey key, std::span<const SplitClass> node) {
    if (table_.empty()) return nullptr;
    const uint32_t at = table_[slot_of(key.hash)];
    if (at == EMPTY) return nullptr;
    Entry& e = entries_[at];
    return e.hash == key.hash && same_set(e, key, node) ? &e.value : nullptr;
  }

  // Stores `value` for the node, unless the memo is full or another node holds its hash
  // (the first keeps the place). A value already stored is changed through find.
  void store(MemoKey key, std::span<const SplitClass> node, Value value) {
    if (!table_.empty() && table_[slot_of(key.hash)] != EMPTY) return;
    const size_t elements = node.size() + MemoTraits<Value>::elements(value);
    if (entries_.size() == limits_.keys || elements_ + elements > limits_.elements) return;
    if (limits_.reserve && positions_.empty()) positions_.reserve(limits_.elements);
    if (2 * (entries_.size() + 1) > table_.size()) grow();
    table_[slot_of(key.hash)] = static_cast<uint32_t>(entries_.size());
    // Exact: offsets and sizes stay within the element bound, far below 2^32.
    entries_.push_back({key.hash, static_cast<uint32_t>(positions_.size()),
                        static_cast<uint32_t>(node.size()), key.mask, std::move(value)});
    for (const SplitClass& c : node) positions_.push_back(c.index);
    elements_ += elements;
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

 private:
  struct Entry {
    uint64_t hash;
    uint32_t offset;
    uint32_t size;
    uint16_t mask;
    Value value;
  };
  static constexpr uint32_t EMPTY = UINT32_MAX;

 public:
  // What the memo holds at most, beside the values' own lists: the positions, the
  // entries, the table (two slots a key at most) and a mark a class of the family.
  static constexpr size_t bytes_for(MemoLimits limits, size_t classes) {
    return limits.elements * 4 + limits.keys * sizeof(Entry) + 2 * limits.keys * 4 + classes * 4;
  }

 private:
  // Open addressing with linear probing; a slot holds the first entry stored under it.
  size_t slot_of(uint64_t hash) const {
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

  // The node's positions are distinct, as are the key's: the sets are equal when they are
  // as large and every position of the key is one of the node's.
  bool same_set(const Entry& e, MemoKey key, std::span<const SplitClass> node) {
    if (e.mask != key.mask || e.size != node.size()) return false;
    if (seen_.empty()) seen_.assign(classes_, 0);
    if (++stamp_ == 0) {  // after 2^32 comparisons: old stamps could match again
      std::fill(seen_.begin(), seen_.end(), 0);
      stamp_ = 1;
    }
    for (const SplitClass& c : node) seen_[c.index] = stamp_;
    const uint32_t* const stored = positions_.data() + e.offset;
    for (uint32_t j = 0; j < e.size; ++j) {
      if (seen_[stored[j]] != stamp_) return false;
    }
    return true;
  }

  size_t classes_;
  MemoLimits limits_;
  std::vector<uint32_t> table_;  // entry numbers, a power of two of slots, or none yet
  std::vector<Entry> entries_;
  std::vector<uint32_t> positions_;  // the keys' class positions, one key after another
  size_t elements_ = 0;
  // seen_[j] == stamp_: position j is in the node being compared. Sized on first use.
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
};

}  // namespace amberlode

// The split of a proof node on a prime p, worked from the classes' keys alone, never from
// the p^e values of t. For a class r (mod m) with m = p^g * m' (p not dividing m'), an
// integer x with t = x mod p^e lies in the class exactly when t = r (mod p^g) and
// x = r (mod m'). The class's key is (g, r mod p^g); keys are nested or disjoint, and the
// key (0, 0) is always there. The group of a key K = (d, c) is the set of t in K lying in
// no deeper key; it is empty when the keys just inside K fill it, and its projected family
// is the classes m' (r mod m') of the keys that contain K. The groups of a split are the
// nonempty ones in increasing (d, c); there are at most one more than the classes.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "verify/certificate/node.h"

namespace amberlode {

class SplitPlan {
 public:
  struct Group {
    unsigned depth;    // d
    uint64_t residue;  // c, below p^d
    uint32_t key;      // the key's place among the plan's keys
  };

  // `node` holds classes whose moduli divide a period below 2^64; `prime` is a prime.
  SplitPlan(std::span<const NodeClass> node, uint64_t prime);

  uint64_t prime() const { return prime_; }
  unsigned exponent() const { return exponent_; }  // e, the largest g of the node
  // The nonempty groups, in increasing (d, c).
  const std::vector<Group>& groups() const { return groups_; }
  // The projection m' (r mod m') of the node's class at `position`.
  const NodeClass& projected(size_t position) const { return projected_[position]; }
  // The positions of the node's classes whose key contains the group's key.
  void active_positions(const Group& group, std::vector<uint32_t>* positions) const;
  // A value t mod p^e of the group: the same for every call on the same node.
  uint64_t member(const Group& group) const;
  // The work the plan took: about one unit per class and per key step.
  uint64_t work() const { return work_; }

 private:
  struct Key {
    unsigned depth;
    uint64_t residue;
    uint64_t order;   // the digits of the residue, lowest first, as a number padded to e
    uint32_t parent;  // the deepest key strictly containing this one (none for the root)
    uint32_t first;   // the key's classes: order_[first, last)
    uint32_t last;
    uint64_t inner_sum;    // the sum of p^(e - g) over the keys just inside
    uint32_t first_child;  // the keys just inside, in trie order: children_[...]
    uint32_t child_count;
  };
  static constexpr uint32_t NONE = UINT32_MAX;
  // A class (or the key (0, 0), position NONE) by its key, in trie order.
  struct Entry {
    uint64_t order;
    unsigned depth;
    uint64_t residue;
    uint32_t position;
  };

  // The node's classes with their keys, sorted along the trie; `depth` is each class's g.
  std::vector<Entry> sorted_entries(std::span<const NodeClass> node,
                                    std::span<const unsigned> depth);
  // The distinct keys of the sorted entries with their classes and parents, into keys_
  // and order_; returns the (parent, child) edges in trie order.
  std::vector<std::pair<uint32_t, uint32_t>> make_keys(const std::vector<Entry>& entries);
  // Each key's children from the edges, into children_.
  void link_children(const std::vector<std::pair<uint32_t, uint32_t>>& edges);

  uint64_t prime_;
  unsigned exponent_ = 0;
  std::vector<uint64_t> power_;  // power_[i] = p^i for i <= e
  std::vector<Key> keys_;        // in trie order: a key before the keys inside it
  std::vector<uint32_t> order_;  // class positions, by key
  std::vector<uint32_t> children_;
  std::vector<NodeClass> projected_;
  std::vector<Group> groups_;
  uint64_t work_ = 0;
};

}  // namespace amberlode

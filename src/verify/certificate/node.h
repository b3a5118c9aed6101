// A node of a coverage proof: a set of residue classes r (mod m) that covers Z, held in its
// canonical form. The canonical form lists the classes in strictly increasing (m, r), keeps
// no class that lies inside another class of the node, and is the single class 0 (mod 1)
// as soon as the node holds a class of modulus 1. Every modulus of a node divides the
// family's period, which is below 2^64 once coverage is decided, so 64 bits hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace amberlode {

struct NodeClass {
  uint64_t modulus;
  uint64_t residue;  // below the modulus
  bool operator==(const NodeClass&) const = default;
  bool operator<(const NodeClass& o) const {
    return modulus != o.modulus ? modulus < o.modulus : residue < o.residue;
  }
};

// Brings `node` to its canonical form. The first `maximal_prefix` classes, when the
// node is already sorted and free of repeats, are known to lie in no other class (each has
// a residue of its own) and are not tested as the inner side of a containment. Returns the
// work done: about one unit per pair of moduli compared.
uint64_t reduce_node(std::vector<NodeClass>* node, size_t maximal_prefix = 0);

// The least common multiple of the node's moduli (1 for an empty node); every modulus
// divides a common period below 2^64, so the result does too.
uint64_t node_period(std::span<const NodeClass> node);

}  // namespace amberlode

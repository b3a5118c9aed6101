// What the exact search tells an observer as it goes: the symmetry it breaks, every branch
// and every leaf, in the order of a depth-first walk. A proof writer turns these calls into
// a refutation file; the default does nothing. The search never formats text itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace amberlode::exact {

class Tracer {
 public:
  virtual ~Tracer() = default;
  // The walk starts over from the root under another seed (a restart): what was traced
  // since the last restart is no part of the tree.
  virtual void restart() {}
  // Once, before any branch: the symmetries broken are the affine maps of Z/`modulus`
  // (symmetry.h).
  virtual void group(uint32_t /*modulus*/) {}
  // A node of the tree's top part: class j takes each of `residues` in turn, one for every
  // orbit of the maps that keep the classes placed above it; the children follow in order.
  virtual void place(size_t /*j*/, std::span<const uint32_t> /*residues*/) {}
  // Once, before any branch, when the walk is one part of a split: the nodes at `depth`
  // are numbered in walk order, and this part walks those whose number is `part` modulo
  // `parts`.
  virtual void split(uint32_t /*part*/, uint32_t /*parts*/, uint32_t /*depth*/) {}
  // A node that branches on the uncovered residue x; the children follow in the order of
  // `classes`, the i-th placing class classes[i] at x mod its modulus with the classes
  // before it barred from that residue.
  virtual void branch(uint32_t /*x*/, std::span<const uint32_t> /*classes*/) {}
  // A leaf closed by the cover bound: by the sums over Z/L (prime 0) or by the slices of
  // `prime` (bound.h).
  virtual void bound(uint32_t /*prime*/) {}
  // A node at the split depth that belongs to another part.
  virtual void skipped() {}
};

}  // namespace amberlode::exact

// The coverage proof of a family: a tree of canonical nodes, each distinct node written
// once, children before parents, the root last. A node whose period M is at most the leaf
// bound is direct (its residues are enumerated, and the builder marks them to make sure
// they are all covered); any other is split on the smallest prime of M, and each nonempty
// group of the split gets as child its projected family in canonical form. The same root
// and leaf bound always give the same nodes in the same order.
//
// It splits along the primes of the counting and deciding split (verify/split/: the same
// order, the same hash), but plans on canonical nodes of its own rather than on that
// split's nodes. A node of the split is a list of positions in the family, projected, and
// its memo knows two nodes as equal only when they hold the same positions; a proof node
// is written out and checked on its own, so it must be the set of classes itself, with no
// class inside another, and two groups whose children differ in positions but not in
// classes must share one node. Reduction makes both true, and keeps the written proof as
// small as its distinct canonical nodes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/cancel.h"
#include "base/factor.h"
#include "verify/certificate/node.h"
#include "verify/marking.h"
#include "verify/split/primes.h"

namespace amberlode {

struct ProofNode {
  std::vector<NodeClass> classes;  // canonical
  uint64_t prime = 0;              // the prime split on, 0 for a direct node
  std::vector<uint32_t> children;  // the groups' nodes, in the split's group order
};

class ProofBuilder {
 public:
  enum class Status {
    proved,
    too_costly,  // the work budget ran out
    uncovered,   // a direct node does not cover: the family has a hole
  };

  // `primes`: the prime powers of a period below 2^64 that every modulus divides.
  // `leaf_bound` is at least 1.
  ProofBuilder(std::span<const PrimePower> primes, uint64_t leaf_bound, uint64_t work_budget)
      : primes_(std::vector<PrimePower>(primes.begin(), primes.end())),
        leaf_bound_(leaf_bound),
        budget_(work_budget) {}

  // Proves that `root`, already canonical, covers Z; nodes() then ends with its node.
  Status prove(std::vector<NodeClass> root);

  const std::vector<ProofNode>& nodes() const { return nodes_; }
  uint64_t work() const { return work_; }

 private:
  static constexpr uint32_t FAILED = UINT32_MAX;
  uint32_t visit(std::vector<NodeClass> node);
  uint32_t record(ProofNode node, uint64_t hash);
  static uint64_t hash_of(std::span<const NodeClass> node);

  SplitPrimes primes_;
  uint64_t leaf_bound_;
  uint64_t budget_;
  CancelPoll poll_;
  uint64_t work_ = 0;
  Status status_ = Status::proved;
  std::vector<ProofNode> nodes_;
  std::unordered_multimap<uint64_t, uint32_t> memo_;  // a node's hash to its number
  StretchMarks marks_;
};

}  // namespace amberlode

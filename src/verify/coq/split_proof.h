// The coverage proof that an exported Coq proof re-checks: nodes of classes, each a leaf
// (the class 0 mod 1) or a split on the smallest prime p of its period into the p families
// of the integers y with x = t + p * y, for t = 0, ..., p - 1. Every child class carries
// the position of the class of its parent that it comes from (the Coq checker tests that
// one class instead of searching them all). Nodes are reduced (sorted, no class inside
// another) and shared, children before parents, the root last. The family's period is
// below 2^64 once coverage is decided, so 64 bits hold every modulus and residue.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/factor.h"
#include "verify/certificate/node.h"

namespace amberlode {

struct SplitKid {
  uint32_t node;                // the child's number, counting nodes from 1
  std::vector<uint32_t> hints;  // for each class of the child, a position in the parent
};

struct SplitNode {
  std::vector<NodeClass> classes;
  uint64_t prime = 0;          // 0 for a leaf
  std::vector<SplitKid> kids;  // one for each t = 0, ..., prime - 1
};

struct SplitProof {
  enum class Status {
    proved,
    uncovered,   // some branch is left without a class: the root does not cover
    too_costly,  // the work budget ran out
  };
  Status status = Status::proved;
  std::vector<SplitNode> nodes;
  uint64_t work = 0;  // about one unit per class carried into a child
};

// The proof that `root` covers the integers. Its classes must be reduced (see
// reduce_split_node) and their moduli divide a period whose prime powers are `primes`.
SplitProof build_split_proof(std::vector<NodeClass> root, std::span<const PrimePower> primes,
                             uint64_t work_budget);

// Sorts the classes, drops repeats and every class that lies inside another, and leaves
// the single class 0 (mod 1) when there is one of modulus 1. `origin`, when given, runs
// alongside: the entry kept for a class is the repeat of least origin.
void reduce_split_node(std::vector<NodeClass>* classes, std::vector<uint32_t>* origin = nullptr);

// A class with the position it comes from, and the same reduction on such pairs.
struct Origin {
  NodeClass c;
  uint32_t origin;
};
void reduce_origins(std::vector<Origin>* classes);

}  // namespace amberlode

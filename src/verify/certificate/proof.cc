// The proof tree's builder; see proof.h.
#include "verify/certificate/proof.h"

#include <numeric>
#include <utility>

#include "base/hash.h"
#include "verify/certificate/split_plan.h"

namespace amberlode {

uint64_t ProofBuilder::hash_of(std::span<const NodeClass> node) {
  // Chained, not summed: a canonical node's classes come in one order, and the hash
  // tells apart the same classes in another place of the list.
  uint64_t h = 0x9e3779b97f4a7c15 ^ node.size();
  for (const NodeClass& c : node) h = hash64(h ^ hash64(c.modulus ^ hash64(c.residue)));
  return h;
}

ProofBuilder::Status ProofBuilder::prove(std::vector<NodeClass> root) {
  status_ = Status::proved;
  visit(std::move(root));
  return status_;
}

uint32_t ProofBuilder::record(ProofNode node, uint64_t hash) {
  // Exact: every node is built with work, so there are fewer than the budget, below 2^32
  // for any budget a caller can spend (a node past 2^32 fails as too costly).
  if (nodes_.size() >= FAILED) {
    status_ = Status::too_costly;
    return FAILED;
  }
  const auto id = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back(std::move(node));
  memo_.emplace(hash, id);
  return id;
}

uint32_t ProofBuilder::visit(std::vector<NodeClass> node) {
  const uint64_t hash = hash_of(node);
  for (auto [it, end] = memo_.equal_range(hash); it != end; ++it) {
    if (nodes_[it->second].classes == node) return it->second;
  }
  work_ += node.size();
  // A proof stopped at the caller's request is never read: the call answers for it.
  if (work_ > budget_ || poll_.at(work_)) {
    status_ = Status::too_costly;
    return FAILED;
  }
  uint64_t period = 1;
  for (const NodeClass& c : node) {
    // Exact: every modulus divides a period below 2^64, and so does their lcm.
    if (period % c.modulus != 0) {
      period = period / std::gcd(period, c.modulus) * c.modulus;
    }
  }
  ProofNode out;
  if (period <= leaf_bound_) {
    work_ += marks_.mark_coverage(std::span<const NodeClass>(node), period);
    if (marks_.first_hole() < period) {
      status_ = Status::uncovered;
      return FAILED;
    }
    out.classes = std::move(node);
    return record(std::move(out), hash);
  }
  // The split's next prime of the node's period (the smallest): one of the period's
  // primes divides it.
  const uint64_t prime = primes_[primes_.next(primes_.primes_of(period))].prime;
  const SplitPlan plan(node, prime);
  work_ += plan.work();
  out.prime = prime;
  out.children.reserve(plan.groups().size());
  std::vector<uint32_t> positions;
  std::vector<NodeClass> child;
  for (const SplitPlan::Group& g : plan.groups()) {
    plan.active_positions(g, &positions);
    child.clear();
    for (const uint32_t j : positions) child.push_back(plan.projected(j));
    work_ += reduce_node(&child) + child.size();
    const uint32_t id = visit(child);
    if (id == FAILED) return FAILED;
    out.children.push_back(id);
  }
  out.classes = std::move(node);
  return record(std::move(out), hash);
}

}  // namespace amberlode

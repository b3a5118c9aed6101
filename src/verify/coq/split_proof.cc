// The split proof of coverage; see split_proof.h.
#include "verify/coq/split_proof.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

#include "base/arith.h"

namespace amberlode {

namespace {

class Builder {
 public:
  Builder(std::span<const PrimePower> primes, uint64_t budget) : primes_(primes), budget_(budget) {}

  // The number of the node that proves `classes` (reduced), or 0 when it cannot be made.
  uint32_t prove(std::vector<NodeClass> classes) {
    if (const auto it = numbers_.find(classes); it != numbers_.end()) return it->second;
    if (classes.empty()) {
      status_ = SplitProof::Status::uncovered;
      return 0;
    }
    SplitNode node;
    if (classes.front().modulus != 1) {
      node.prime = smallest_prime(classes);
      for (uint64_t t = 0; t < node.prime; ++t) {
        SplitKid kid = child(classes, node.prime, t);
        if (status_ != SplitProof::Status::proved) return 0;
        node.kids.push_back(std::move(kid));
      }
    }
    node.classes = classes;
    nodes_.push_back(std::move(node));
    // Exact: a proof has far fewer than 2^32 nodes within any work budget it is given.
    const auto number = static_cast<uint32_t>(nodes_.size());
    numbers_.emplace(std::move(classes), number);
    return number;
  }

  SplitProof finish() {
    SplitProof proof;
    proof.status = status_;
    proof.work = work_;
    if (status_ == SplitProof::Status::proved) proof.nodes = std::move(nodes_);
    return proof;
  }

 private:
  // The smallest prime of the family's period that divides a modulus of the node; one
  // exists since the node holds no class of modulus 1.
  uint64_t smallest_prime(std::span<const NodeClass> classes) const {
    for (const PrimePower& p : primes_) {
      for (const NodeClass& c : classes) {
        if (c.modulus % p.prime == 0) return p.prime;
      }
    }
    return 0;  // unreachable for moduli dividing the period
  }

  // The classes seen by y where x = t + p * y: (n / p, (a - t) / p) from a class (n, a)
  // that p divides when a = t (mod p), and (n, (a - t) / p mod n) from one it does not.
  SplitKid child(std::span<const NodeClass> classes, uint64_t p, uint64_t t) {
    std::vector<NodeClass> seen;
    std::vector<uint32_t> origin;
    seen.reserve(classes.size());
    origin.reserve(classes.size());
    work_ += classes.size();
    if (work_ > budget_) {
      status_ = SplitProof::Status::too_costly;
      return {};
    }
    for (size_t j = 0; j < classes.size(); ++j) {
      const NodeClass& c = classes[j];
      if (c.modulus % p == 0) {
        if (c.residue % p != t) continue;
        seen.push_back({c.modulus / p, (c.residue - t) / p});
      } else {
        const uint64_t shift = (c.residue + c.modulus - t % c.modulus) % c.modulus;
        seen.push_back(
            {c.modulus, mul_mod(shift, inverse_mod(p % c.modulus, c.modulus), c.modulus)});
      }
      // Exact: a node has far fewer than 2^32 classes.
      origin.push_back(static_cast<uint32_t>(j));
    }
    reduce_split_node(&seen, &origin);
    SplitKid kid;
    kid.node = prove(std::move(seen));
    kid.hints = std::move(origin);
    return kid;
  }

  std::span<const PrimePower> primes_;
  uint64_t budget_;
  uint64_t work_ = 0;
  SplitProof::Status status_ = SplitProof::Status::proved;
  std::vector<SplitNode> nodes_;
  std::map<std::vector<NodeClass>, uint32_t> numbers_;
};

bool inside(const NodeClass& inner, const NodeClass& outer) {
  return inner.modulus % outer.modulus == 0 && inner.residue % outer.modulus == outer.residue;
}

}  // namespace

void reduce_split_node(std::vector<NodeClass>* classes, std::vector<uint32_t>* origin) {
  std::vector<size_t> order(classes->size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Stable, so the first of equal classes stays first.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return (*classes)[a] < (*classes)[b]; });
  std::vector<NodeClass> kept;
  std::vector<uint32_t> kept_origin;
  for (const size_t i : order) {
    const NodeClass& c = (*classes)[i];
    if (c.modulus == 1) {
      kept.assign(1, {1, 0});
      kept_origin.assign(1, origin ? (*origin)[i] : 0);
      break;
    }
    // A class can only lie inside one of a smaller or equal modulus, all kept before it.
    if (std::any_of(kept.begin(), kept.end(), [&](const NodeClass& k) { return inside(c, k); })) {
      continue;
    }
    kept.push_back(c);
    if (origin) kept_origin.push_back((*origin)[i]);
  }
  *classes = std::move(kept);
  if (origin) *origin = std::move(kept_origin);
}

SplitProof build_split_proof(std::vector<NodeClass> root, std::span<const PrimePower> primes,
                             uint64_t work_budget) {
  Builder builder(primes, work_budget);
  builder.prove(std::move(root));
  return builder.finish();
}

}  // namespace amberlode

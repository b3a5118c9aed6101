// The split proof of coverage; see split_proof.h.
#include "verify/coq/split_proof.h"

#include <algorithm>
#include <map>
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
      split(classes, node.prime, &node);
      if (status_ != SplitProof::Status::proved) return 0;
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
  // For the latter the residue steps down by 1 / p (mod n) from one t to the next, so
  // one inverse a class gives every t its residue.
  void split(std::span<const NodeClass> classes, uint64_t p, SplitNode* node) {
    std::vector<uint64_t> step(classes.size(), 0);  // 1 / p mod n, for n prime to p
    std::vector<uint64_t> seen_at(classes.size(), 0);
    for (size_t j = 0; j < classes.size(); ++j) {
      const NodeClass& c = classes[j];
      if (c.modulus % p == 0) continue;
      step[j] = inverse_mod(p % c.modulus, c.modulus);
      seen_at[j] = mul_mod(c.residue, step[j], c.modulus);  // the residue at t = 0
    }
    for (uint64_t t = 0; t < p; ++t) {
      work_ += classes.size();
      if (work_ > budget_) {
        status_ = SplitProof::Status::too_costly;
        return;
      }
      std::vector<Origin> seen;
      seen.reserve(classes.size());
      for (size_t j = 0; j < classes.size(); ++j) {
        const NodeClass& c = classes[j];
        // Exact: a node has far fewer than 2^32 classes.
        const auto origin = static_cast<uint32_t>(j);
        if (c.modulus % p != 0) {
          seen.push_back({{c.modulus, seen_at[j]}, origin});
          seen_at[j] =
              seen_at[j] >= step[j] ? seen_at[j] - step[j] : seen_at[j] + (c.modulus - step[j]);
        } else if (c.residue % p == t) {
          seen.push_back({{c.modulus / p, (c.residue - t) / p}, origin});
        }
      }
      reduce_origins(&seen);
      std::vector<NodeClass> kept(seen.size());
      SplitKid kid;
      kid.hints.resize(seen.size());
      for (size_t i = 0; i < seen.size(); ++i) {
        kept[i] = seen[i].c;
        kid.hints[i] = seen[i].origin;
      }
      kid.node = prove(std::move(kept));
      if (status_ != SplitProof::Status::proved) return;
      node->kids.push_back(std::move(kid));
    }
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

void reduce_origins(std::vector<Origin>* classes) {
  // By class, then origin: the first of equal classes is the one of least origin.
  std::sort(classes->begin(), classes->end(), [](const Origin& a, const Origin& b) {
    return a.c == b.c ? a.origin < b.origin : a.c < b.c;
  });
  size_t kept = 0;
  for (size_t i = 0; i < classes->size(); ++i) {
    const Origin& o = (*classes)[i];
    if (o.c.modulus == 1) {
      (*classes)[0] = {{1, 0}, o.origin};
      kept = 1;
      break;
    }
    // A class can only lie inside one kept before it: a repeat (the last one kept, the
    // order being by class) or one whose modulus divides its own, so at most half of it.
    bool covered = kept > 0 && (*classes)[kept - 1].c == o.c;
    const uint64_t half = o.c.modulus / 2;
    for (size_t k = 0; k < kept && !covered && (*classes)[k].c.modulus <= half; ++k) {
      covered = inside(o.c, (*classes)[k].c);
    }
    if (!covered) (*classes)[kept++] = o;
  }
  classes->resize(kept);
}

void reduce_split_node(std::vector<NodeClass>* classes, std::vector<uint32_t>* origin) {
  std::vector<Origin> tracked(classes->size());
  for (size_t i = 0; i < classes->size(); ++i) {
    // Exact: a node has far fewer than 2^32 classes.
    tracked[i] = {(*classes)[i], origin ? (*origin)[i] : static_cast<uint32_t>(i)};
  }
  reduce_origins(&tracked);
  classes->resize(tracked.size());
  if (origin) origin->resize(tracked.size());
  for (size_t i = 0; i < tracked.size(); ++i) {
    (*classes)[i] = tracked[i].c;
    if (origin) (*origin)[i] = tracked[i].origin;
  }
}

SplitProof build_split_proof(std::vector<NodeClass> root, std::span<const PrimePower> primes,
                             uint64_t work_budget) {
  Builder builder(primes, work_budget);
  builder.prove(std::move(root));
  return builder.finish();
}

}  // namespace amberlode

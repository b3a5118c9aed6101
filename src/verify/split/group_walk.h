// The groups of one split, found through a trie of digits. A node splits along a prime p
// of its period, q = p^e: the classes that p does not divide are active for every t in
// Z/q, and each of the others only for the t that share the lowest f digits (base p) of
// its residue, f the exponent of p in its modulus. Sorted by those digits, the classes
// form a trie, and each group of values t that no class tells apart is a path of it
// (t = prefix mod p^depth), less the digits at its end that deeper paths take. Every
// group's projected family is a prefix of one list: the classes active for every t, then
// those along the current path, so no child is ever copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/factor.h"
#include "verify/split/budget.h"
#include "verify/split/node.h"

namespace amberlode {

// A group of values t in Z/q that no class tells apart: t = prefix (mod p^depth), and
// when `excluded` is not empty, digit `depth` of t is none of those (the digits that some
// class does tell apart, handled by groups of their own). `values` of them in all.
struct Group {
  uint64_t prefix;
  unsigned depth;
  std::span<const uint64_t> excluded;
  uint64_t values;
};

class GroupWalk {
 public:
  // A class that p divides, projected, with its digits.
  struct Deep {
    SplitClass projected;
    uint64_t low;  // residue mod p^f
    uint64_t key;  // the first f digits of `low`, most significant first, as a number
    unsigned f;
  };
  // The lists of one walk, owned by the caller so that a walk allocates nothing once
  // lists of its size have been made.
  struct Lists {
    std::vector<SplitClass> active;
    std::vector<Deep> deep;
    std::vector<uint64_t> digits;
  };

  // Lays out the trie of `node` split along `power` (bit `bit` of the classes' masks of
  // primes) in `lists`.
  GroupWalk(Lists& lists, std::span<const SplitClass> node, const PrimePower& power, uint16_t bit);

  // The classes that p divides: the trie's entries.
  size_t deep_classes() const { return lists_.deep.size(); }

  // Calls each(group, child) for every group, with the projected family that its values
  // share, until one returns other than `go`; returns that, or `go`. Each group first
  // spends a unit a class of its family from *budget, and the walk returns `over` as soon
  // as that runs out. The child stays valid while it is visited; the walk's lists must not
  // be reused by `each`.
  template <class Result, class Each>
  Result for_each(Each each, Result go, Result over, WorkBudget* budget) {
    const Visit<Result, Each> visit{each, go, over, budget};
    return walk(0, lists_.deep.size(), 0, 0, 1, visit);
  }

 private:
  template <class Result, class Each>
  struct Visit {
    Each& each;
    Result go;
    Result over;
    WorkBudget* budget;
  };

  // The groups under the classes deep[lo, hi), which share their first `depth` digits
  // (the value `prefix`; scale = p^depth).
  template <class V>
  auto walk(size_t lo, size_t hi, unsigned depth, uint64_t prefix, uint64_t scale, const V& v)
      -> decltype(v.go) {
    std::vector<SplitClass>& active = lists_.active;
    const std::vector<Deep>& deep = lists_.deep;
    std::vector<uint64_t>& digits = lists_.digits;
    const size_t mark_path = active.size();
    while (lo < hi && deep[lo].f == depth) active.push_back(deep[lo++].projected);
    auto s = v.go;
    if (lo == hi) {
      s = emit({prefix, depth, {}, power_below_[depth]}, v);
    } else {
      const size_t first_digit = digits.size();
      for (size_t j = lo; j < hi && s == v.go;) {
        const uint64_t w = deep[j].low / scale % p_;
        size_t end = j;
        while (end < hi && deep[end].low / scale % p_ == w) ++end;
        digits.push_back(w);
        s = walk(j, end, depth + 1, prefix + w * scale, scale * p_, v);
        j = end;
      }
      const size_t distinct = digits.size() - first_digit;
      if (s == v.go && distinct < p_) {
        // The digits of this level stay in `digits` while the group is visited.
        s = emit({prefix, depth, std::span<const uint64_t>(digits.data() + first_digit, distinct),
                  (p_ - distinct) * power_below_[depth + 1]},
                 v);
      }
      digits.resize(first_digit);
    }
    active.resize(mark_path);
    return s;
  }

  template <class V>
  auto emit(const Group& g, const V& v) -> decltype(v.go) {
    if (!v.budget->spend(lists_.active.size())) return v.over;
    return v.each(g, std::span<const SplitClass>(lists_.active));
  }

  Lists& lists_;
  uint64_t p_;
  // power_below_[d] = p^(e - d) for d = 0..e: the values t of a group at depth d.
  uint64_t power_below_[64];
};

}  // namespace amberlode

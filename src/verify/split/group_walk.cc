// Laying out the digit trie of one split; see group_walk.h.
#include "verify/split/group_walk.h"

#include <algorithm>

namespace amberlode {

GroupWalk::GroupWalk(Lists& lists, std::span<const SplitClass> node, const PrimePower& power,
                     uint16_t bit)
    : lists_(lists), p_(power.prime) {
  const uint64_t p = p_;
  // Exact: p^e divides the period, below 2^64, so e < 64 and every power fits.
  power_below_[power.exponent] = 1;
  for (unsigned d = power.exponent; d > 0; --d) power_below_[d - 1] = power_below_[d] * p;
  std::vector<SplitClass>& active = lists.active;
  std::vector<Deep>& deep = lists.deep;
  std::vector<uint64_t>& digits = lists.digits;
  // Room for the node at once: a list grown step by step would leave the heap holding
  // each size it passed through, and `active` must not move while a group is visited.
  // Each class enters `active` at most once, so it never outgrows the node.
  active.clear();
  active.reserve(node.size());
  deep.clear();
  deep.reserve(node.size());
  digits.clear();
  digits.reserve(node.size() + power.exponent);
  for (const SplitClass& c : node) {
    if ((c.primes & bit) == 0) {
      active.push_back(c);
      continue;
    }
    uint64_t m = c.modulus;
    uint64_t pf = 1;
    unsigned f = 0;
    uint64_t key = 0;  // below p^f <= p^e <= the period
    for (uint64_t x = c.residue; m % p == 0; x /= p) {
      m /= p;
      pf *= p;
      ++f;
      key = key * p + x % p;
    }
    for (unsigned g = f; g < power.exponent; ++g) key *= p;  // zeros after the f digits
    deep.push_back(
        {{m, c.residue % m, c.index, uint16_t(c.primes & ~bit)}, c.residue % pf, key, f});
  }
  // Digit sequences in lexicographic order, a sequence before its extensions (the keys
  // pad them with zeros, and the shorter sequence goes first on a tie): then the classes
  // of each prefix of digits lie together, those that end there first.
  std::sort(deep.begin(), deep.end(), [](const Deep& a, const Deep& b) {
    return a.key != b.key ? a.key < b.key : a.f < b.f;
  });
}

}  // namespace amberlode

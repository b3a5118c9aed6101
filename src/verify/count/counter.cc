// The counter; see counter.h. Residues and moduli are below the period, which is below
// 2^64, and a count never exceeds the period: each is held in 64 bits, and every product
// of two of them is taken in 128 bits or bounded by the period first.
#include "verify/count/counter.h"

#include <algorithm>
#include <bit>
#include <queue>
#include <unordered_map>

#include "base/arith.h"
#include "base/factor.h"
#include "verify/marking.h"

namespace amberlode {

namespace {

// A subproblem's period at or below this is counted by marking its residues: a few pages
// of marks, cheaper there than another split.
constexpr uint64_t LEAF_PERIOD = 2048;
// Coverage alone is marked in bits, two kilobytes for this many residues.
constexpr uint64_t COVERAGE_LEAF_PERIOD = 16384;
// Each memo keeps at most this many stored numbers (class positions, histogram pairs,
// private counts, 16 bytes at most each) and this many keys, and then stops taking more:
// it only saves work, never changes a count. The three memos stay within about 8 MiB,
// beside 4 bytes a class each for comparing keys.
constexpr size_t MEMO_ELEMENTS = size_t{1} << 17;
constexpr size_t MEMO_KEYS = size_t{1} << 15;

// One class as a subproblem holds it: modulus and residue projected onto the primes not
// yet split off, its position in the counter's list, and which primes of the period still
// divide the modulus (bit i for prime i, smallest first; at most 15 primes below 2^64).
struct Item {
  uint64_t modulus;
  uint64_t residue;
  uint32_t index;
  uint16_t primes;
};

// (position, residues it alone covers), by position.
using Privates = std::vector<std::pair<uint32_t, uint64_t>>;

uint64_t mix(uint64_t x) {  // a 64-bit finaliser: every input bit moves every output bit
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9;
  x ^= x >> 27;
  x *= 0x94d049bb133111eb;
  return x ^ (x >> 31);
}

size_t elements_of(uint64_t) { return 0; }
size_t elements_of(const Histogram& h) { return h.size(); }
size_t elements_of(const Privates& p) { return p.size(); }

// Counts of subproblems already met. A key is the set of class positions and the mask of
// primes still to split: the primes are split smallest first, so the two fix the
// projected classes. The set is hashed without regard to order and compared exactly.
template <class Value>
class Memo {
 public:
  explicit Memo(const std::vector<uint64_t>* position_hash) : position_hash_(position_hash) {}

  const Value* find(std::span<const Item> node, uint16_t mask) {
    const auto it = slots_.find(hash_of(node, mask));
    if (it == slots_.end()) return nullptr;
    const Entry& e = entries_[it->second];
    if (e.mask != mask || e.size != node.size()) return nullptr;
    // The node's positions are distinct, as are the key's: the sets are equal when every
    // position of the key is one of the node's.
    if (seen_.empty()) seen_.assign(position_hash_->size(), 0);
    if (++stamp_ == 0) {  // after 2^32 comparisons: old stamps could match again
      std::fill(seen_.begin(), seen_.end(), 0);
      stamp_ = 1;
    }
    for (const Item& c : node) seen_[c.index] = stamp_;
    const uint32_t* const key = positions_.data() + e.offset;
    for (uint32_t j = 0; j < e.size; ++j) {
      if (seen_[key[j]] != stamp_) return nullptr;
    }
    return &e.value;
  }

  void store(std::span<const Item> node, uint16_t mask, const Value& value) {
    const size_t elements = node.size() + elements_of(value);
    if (entries_.size() == MEMO_KEYS || elements_ + elements > MEMO_ELEMENTS) return;
    // A different set under the same hash: the first keeps the place.
    if (!slots_.emplace(hash_of(node, mask), static_cast<uint32_t>(entries_.size())).second) {
      return;
    }
    // Exact: offsets and sizes stay within MEMO_ELEMENTS.
    entries_.push_back({mask, static_cast<uint32_t>(positions_.size()),
                        static_cast<uint32_t>(node.size()), value});
    for (const Item& c : node) positions_.push_back(c.index);
    elements_ += elements;
  }

 private:
  struct Entry {
    uint16_t mask;
    uint32_t offset;
    uint32_t size;
    Value value;
  };

  uint64_t hash_of(std::span<const Item> node, uint16_t mask) const {
    uint64_t h = mix(node.size() ^ (uint64_t{mask} << 40));
    for (const Item& c : node) h += (*position_hash_)[c.index];
    return h;
  }

  const std::vector<uint64_t>* position_hash_;
  std::unordered_map<uint64_t, uint32_t> slots_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> positions_;  // each key's positions, one key after another
  size_t elements_ = 0;
  // seen_[j] == stamp_: position j is in the node being compared. Sized on first use.
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
};

// A group of values t in Z/q that no class tells apart: t = prefix (mod p^depth), and
// when `excluded` is not empty, digit `depth` of t is none of those. `values` of them.
struct Group {
  uint64_t prefix;
  unsigned depth;
  std::span<const uint64_t> excluded;
  uint64_t values;
};

// Sums (key, count) pairs with equal keys, sorted by key.
template <class Key>
void merge_sorted(std::vector<std::pair<Key, uint64_t>>* pairs) {
  std::sort(pairs->begin(), pairs->end());
  size_t out = 0;
  for (size_t i = 0; i < pairs->size(); ++i) {
    if (out > 0 && (*pairs)[out - 1].first == (*pairs)[i].first) {
      (*pairs)[out - 1].second += (*pairs)[i].second;
    } else {
      (*pairs)[out++] = (*pairs)[i];
    }
  }
  pairs->resize(out);
}

}  // namespace

class Counter::Impl {
 public:
  Impl(std::span<const WeightedClass> classes, uint64_t period, CountBudget* budget)
      : classes_(classes),
        period_(period),
        primes_(factor_u64(period)),
        budget_(budget),
        uncovered_memo_(&position_hash_),
        histogram_memo_(&position_hash_),
        private_memo_(&position_hash_) {
    root_.reserve(classes.size());
    position_hash_.reserve(classes.size());
    for (size_t j = 0; j < classes.size(); ++j) {
      // Exact: a family of 2^32 classes or more is never counted (the report refuses it).
      Item c{classes[j].modulus, classes[j].residue, static_cast<uint32_t>(j), 0};
      for (size_t i = 0; i < primes_.size(); ++i) {
        if (c.modulus % primes_[i].prime == 0) c.primes |= uint16_t(1u << i);
      }
      root_.push_back(c);
      position_hash_.push_back(mix(j));
    }
  }

  std::optional<uint64_t> uncovered() {
    uint64_t u = 0;
    if (!count_uncovered(root_, &u)) return std::nullopt;
    return u * (period_ / period_of(root_));
  }

  std::optional<Histogram> histogram() {
    Histogram h;
    if (!count_histogram(root_, &h)) return std::nullopt;
    const uint64_t scale = period_ / period_of(root_);
    for (auto& [m, count] : h) count *= scale;
    return h;
  }

  std::optional<std::vector<uint64_t>> private_counts() {
    Privates p;
    if (!count_privates(root_, &p)) return std::nullopt;
    const uint64_t scale = period_ / period_of(root_);
    std::vector<uint64_t> counts(classes_.size(), 0);
    for (const auto& [index, count] : p) counts[index] = count * scale;
    return counts;
  }

  std::optional<std::vector<uint64_t>> smallest_holes(size_t count, uint64_t below) {
    want_ = count;
    below_ = std::min(below, period_);
    found_ = {};
    if (count > 0 && !holes_in(root_, 0, 1)) return std::nullopt;
    std::vector<uint64_t> holes;
    holes.reserve(found_.size());
    for (; !found_.empty(); found_.pop()) holes.push_back(found_.top());
    std::reverse(holes.begin(), holes.end());
    return holes;
  }

 private:
  uint16_t mask_of(std::span<const Item> node) const {
    uint16_t mask = 0;
    for (const Item& c : node) mask |= c.primes;
    return mask;
  }
  uint64_t period_of_mask(uint16_t mask) const {
    uint64_t m = 1;
    for (; mask != 0; mask &= uint16_t(mask - 1)) m *= primes_[std::countr_zero(mask)].power;
    return m;
  }
  uint64_t period_of(std::span<const Item> node) const { return period_of_mask(mask_of(node)); }
  uint64_t weight(const Item& c) const { return classes_[c.index].weight; }

  // Calls each(group, child) for every group of values t of the split of `node` at prime
  // `i`, with the projected family its values share, while each returns true.
  template <class Each>
  bool for_each_group(std::span<const Item> node, size_t i, Each each) {
    const PrimePower& pp = primes_[i];
    const uint64_t p = pp.prime;
    const uint16_t bit = uint16_t(1u << i);
    if (!budget_->spend(2 * node.size())) return false;
    // The classes that p does not divide, active for every t, then those along the walk
    // of the digit trie: every group's projected family is a prefix of this one list.
    struct Deep {
      Item projected;
      uint64_t low;  // residue mod p^f
      uint64_t key;  // the first f digits of `low`, most significant first, then zeros
      unsigned f;
    };
    std::vector<Item> active;
    std::vector<Deep> deep;
    std::vector<uint64_t> digits;
    active.reserve(node.size());
    deep.reserve(node.size());
    digits.reserve(node.size() + pp.exponent);
    for (const Item& c : node) {
      if ((c.primes & bit) == 0) {
        active.push_back(c);
        continue;
      }
      uint64_t m = c.modulus;
      uint64_t pf = 1;
      unsigned f = 0;
      uint64_t key = 0;  // below p^e, the period's power of p
      for (uint64_t x = c.residue; m % p == 0; x /= p) {
        m /= p;
        pf *= p;
        ++f;
        key = key * p + x % p;
      }
      for (unsigned g = f; g < pp.exponent; ++g) key *= p;
      deep.push_back(
          {{m, c.residue % m, c.index, uint16_t(c.primes & ~bit)}, c.residue % pf, key, f});
    }
    // In lexicographic order of digits, a sequence before its extensions: the classes of
    // each prefix of digits lie together, those that end there first.
    std::sort(deep.begin(), deep.end(), [](const Deep& a, const Deep& b) {
      return a.key != b.key ? a.key < b.key : a.f < b.f;
    });
    uint64_t power_below[64];  // p^(e - d) for d = 0..e
    power_below[pp.exponent] = 1;
    for (unsigned d = pp.exponent; d > 0; --d) power_below[d - 1] = power_below[d] * p;
    const auto walk = [&](auto& self, size_t lo, size_t hi, unsigned depth, uint64_t prefix,
                          uint64_t scale) -> bool {
      const size_t mark_path = active.size();
      while (lo < hi && deep[lo].f == depth) active.push_back(deep[lo++].projected);
      bool go = true;
      if (lo == hi) {
        go = budget_->spend(active.size()) &&
             each(Group{prefix, depth, {}, power_below[depth]}, std::span<const Item>(active));
      } else {
        const size_t first_digit = digits.size();
        for (size_t j = lo; j < hi && go;) {
          const uint64_t w = deep[j].low / scale % p;
          size_t end = j;
          while (end < hi && deep[end].low / scale % p == w) ++end;
          digits.push_back(w);
          go = self(self, j, end, depth + 1, prefix + w * scale, scale * p);
          j = end;
        }
        const size_t distinct = digits.size() - first_digit;
        if (go && distinct < p) {
          const Group g{prefix, depth,
                        std::span<const uint64_t>(digits.data() + first_digit, distinct),
                        (p - distinct) * power_below[depth + 1]};
          go = budget_->spend(active.size()) && each(g, std::span<const Item>(active));
        }
        digits.resize(first_digit);
      }
      active.resize(mark_path);
      return go;
    };
    return walk(walk, 0, deep.size(), 0, 0, 1);
  }

  // The residues of the node's own period that no class holds, into *out.
  bool count_uncovered(std::span<const Item> node, uint64_t* out) {
    if (!budget_->spend(node.size() + 1)) return false;
    for (const Item& c : node) {
      if (c.modulus == 1) {
        *out = 0;
        return true;
      }
    }
    const uint16_t mask = mask_of(node);
    const uint64_t period = period_of_mask(mask);
    if (period <= COVERAGE_LEAF_PERIOD) {
      if (!budget_->spend(marks_.mark_coverage(node, period))) return false;
      uint64_t holes = 0;
      marks_.for_each_hole([&](uint64_t) { ++holes; });
      *out = holes;
      return true;
    }
    if (const uint64_t* known = uncovered_memo_.find(node, mask)) {
      *out = *known;
      return true;
    }
    const size_t i = static_cast<size_t>(std::countr_zero(mask));
    const uint64_t rest = period / primes_[i].power;
    uint64_t total = 0;
    const bool done = for_each_group(node, i, [&](const Group& g, std::span<const Item> child) {
      uint64_t u = 0;
      if (!count_uncovered(child, &u)) return false;
      if (u != 0) total += g.values * (rest / period_of(child)) * u;
      return true;
    });
    if (!done) return false;
    uncovered_memo_.store(node, mask, total);
    *out = total;
    return true;
  }

  // The multiplicity histogram over the node's own period, into *out. Classes of modulus
  // 1 add their weight to every residue.
  bool count_histogram(std::span<const Item> node, Histogram* out) {
    if (!budget_->spend(node.size() + 1)) return false;
    uint64_t whole = 0;
    std::vector<Item> rest;
    for (const Item& c : node) {
      if (c.modulus == 1) whole += weight(c);
    }
    if (whole != 0) {
      rest.reserve(node.size());
      for (const Item& c : node) {
        if (c.modulus != 1) rest.push_back(c);
      }
      node = rest;
    }
    if (!count_histogram_of(node, out)) return false;
    for (auto& [m, count] : *out) m += whole;
    return true;
  }

  bool count_histogram_of(std::span<const Item> node, Histogram* out) {
    const uint16_t mask = mask_of(node);
    const uint64_t period = period_of_mask(mask);
    if (period <= LEAF_PERIOD) return leaf_histogram(node, period, out);
    if (const Histogram* known = histogram_memo_.find(node, mask)) {
      *out = *known;
      return true;
    }
    const size_t i = static_cast<size_t>(std::countr_zero(mask));
    const uint64_t rest = period / primes_[i].power;
    Histogram sum;
    Histogram child_histogram;
    const bool done = for_each_group(node, i, [&](const Group& g, std::span<const Item> child) {
      if (!count_histogram(child, &child_histogram)) return false;
      const uint64_t factor = g.values * (rest / period_of(child));
      for (const auto& [m, count] : child_histogram) sum.emplace_back(m, count * factor);
      if (sum.size() > 4 * (child_histogram.size() + 64)) merge_sorted(&sum);
      return budget_->spend(child_histogram.size());
    });
    if (!done) return false;
    merge_sorted(&sum);
    histogram_memo_.store(node, mask, sum);
    *out = std::move(sum);
    return true;
  }

  bool leaf_histogram(std::span<const Item> node, uint64_t period, Histogram* out) {
    uint64_t total = 0;
    for (const Item& c : node) total += weight(c);
    if (total < 65536) return leaf_histogram_narrow(node, period, total, out);
    uint64_t work = period;
    multiplicity_.assign(period, 0);
    tally_.assign(period + 1, 0);
    // Through plain pointers: stores into one vector's elements would otherwise make the
    // compiler reload the other's bounds at every residue.
    uint64_t* const mult = multiplicity_.data();
    uint64_t* const tally = tally_.data();
    for (const Item& c : node) {
      const uint64_t w = weight(c);
      for (uint64_t r = c.residue; r < period; r += c.modulus) mult[r] += w;
      work += period / c.modulus;
    }
    if (!budget_->spend(work)) return false;
    out->clear();
    // Multiplicities up to the period are tallied in place, larger ones (copies) sorted.
    for (uint64_t r = 0; r < period; ++r) {
      const uint64_t m = mult[r];
      if (m <= period) {
        ++tally[m];
      } else {
        out->emplace_back(m, 1);
      }
    }
    merge_sorted(out);
    Histogram small;
    for (uint64_t m = 0; m <= period; ++m) {
      if (tally[m] != 0) small.emplace_back(m, tally[m]);
    }
    out->insert(out->begin(), small.begin(), small.end());
    return true;
  }

  // The same where no residue can be held 65536 times: marks of 16 bits, a quarter of the
  // memory traffic, and every multiplicity tallied in place.
  bool leaf_histogram_narrow(std::span<const Item> node, uint64_t period, uint64_t total,
                             Histogram* out) {
    uint64_t work = period + total;
    narrow_.assign(period, 0);
    uint16_t* const mult = narrow_.data();
    for (const Item& c : node) {
      const auto w = static_cast<uint16_t>(weight(c));  // exact: the weights sum below 2^16
      for (uint64_t r = c.residue; r < period; r += c.modulus) mult[r] = uint16_t(mult[r] + w);
      work += period / c.modulus;
    }
    if (!budget_->spend(work)) return false;
    tally_.assign(total + 1, 0);
    uint64_t* const tally = tally_.data();
    for (uint64_t r = 0; r < period; ++r) ++tally[mult[r]];
    out->clear();
    for (uint64_t m = 0; m <= total; ++m) {
      if (tally[m] != 0) out->emplace_back(m, tally[m]);
    }
    return true;
  }

  // What each class alone covers over the node's own period, into *out.
  bool count_privates(std::span<const Item> node, Privates* out) {
    if (!budget_->spend(node.size() + 1)) return false;
    out->clear();
    uint64_t whole = 0;
    const Item* sole = nullptr;
    bool single = false;  // some class without copies
    for (const Item& c : node) {
      if (c.modulus == 1) {
        whole += weight(c);
        sole = &c;
      }
      single = single || weight(c) == 1;
    }
    if (whole >= 2 || !single) return true;
    if (whole == 1) {
      // The class of modulus 1 alone covers what the others leave uncovered.
      std::vector<Item> rest;
      rest.reserve(node.size());
      for (const Item& c : node) {
        if (&c != sole) rest.push_back(c);
      }
      uint64_t u = 0;
      if (!count_uncovered(rest, &u)) return false;
      if (u != 0) out->emplace_back(sole->index, u);
      return true;
    }
    const uint16_t mask = mask_of(node);
    const uint64_t period = period_of_mask(mask);
    if (period <= LEAF_PERIOD) return leaf_privates(node, period, out);
    if (const Privates* known = private_memo_.find(node, mask)) {
      *out = *known;
      return true;
    }
    const size_t i = static_cast<size_t>(std::countr_zero(mask));
    const uint64_t rest = period / primes_[i].power;
    Privates sum;
    Privates child_privates;
    const bool done = for_each_group(node, i, [&](const Group& g, std::span<const Item> child) {
      if (!count_privates(child, &child_privates)) return false;
      const uint64_t factor = g.values * (rest / period_of(child));
      for (const auto& [index, count] : child_privates) sum.emplace_back(index, count * factor);
      return budget_->spend(child_privates.size());
    });
    if (!done) return false;
    merge_sorted(&sum);
    private_memo_.store(node, mask, sum);
    *out = std::move(sum);
    return true;
  }

  bool leaf_privates(std::span<const Item> node, uint64_t period, Privates* out) {
    uint64_t work = period;
    multiplicity_.assign(period, 0);
    owner_.resize(period);
    for (size_t j = 0; j < node.size(); ++j) {
      const Item& c = node[j];
      const uint64_t w = weight(c);
      for (uint64_t r = c.residue; r < period; r += c.modulus) {
        multiplicity_[r] += w;
        owner_[r] = static_cast<uint32_t>(j);  // exact: fewer than 2^32 classes
      }
      work += period / c.modulus;
    }
    if (!budget_->spend(work)) return false;
    std::vector<uint64_t> alone(node.size(), 0);
    for (uint64_t r = 0; r < period; ++r) {
      if (multiplicity_[r] == 1) ++alone[owner_[r]];
    }
    for (size_t j = 0; j < node.size(); ++j) {
      if (alone[j] != 0) out->emplace_back(node[j].index, alone[j]);
    }
    std::sort(out->begin(), out->end());
    return true;
  }

  // The hole search: the residues r = c + cq * x (0 <= x < period / cq) whose residue
  // modulo the node's period is a hole of the node, the smallest `want_` of them below
  // `below_` into found_. `cq` is the product of the prime powers split off above.
  uint64_t bound() const { return found_.size() == want_ ? found_.top() : below_; }

  void offer(uint64_t r) {
    if (found_.size() == want_) found_.pop();
    found_.push(r);
  }

  bool holes_in(std::span<const Item> node, uint64_t c, uint64_t cq) {
    if (c >= bound()) return true;
    uint64_t u = 0;
    if (!count_uncovered(node, &u)) return false;
    return u == 0 || holes_of_holed(node, c, cq);
  }

  bool holes_of_holed(std::span<const Item> node, uint64_t c, uint64_t cq) {
    if (c >= bound()) return true;
    const uint16_t mask = mask_of(node);
    const uint64_t period = period_of_mask(mask);
    const uint64_t span = period_ / cq;  // values of x
    if (period <= LEAF_PERIOD) {
      if (!budget_->spend(marks_.mark_coverage(node, period))) return false;
      // Every hole s of the node gives x = (s - c) / cq (mod period), and every x above it
      // by a multiple of the period (the primes that no class of the node holds).
      const uint64_t inverse = period == 1 ? 0 : inverse_mod(cq % period, period);
      const uint64_t cm = c % period;
      uint64_t tried = 0;
      marks_.for_each_hole([&](uint64_t s) {
        const uint64_t u0 = period == 1 ? 0 : mul_mod((s + period - cm) % period, inverse, period);
        for (uint64_t x = u0; x < span; x += period) {
          ++tried;
          const u128 r = u128{c} + u128{cq} * x;
          if (r >= bound()) break;
          offer(static_cast<uint64_t>(r));
        }
      });
      return budget_->spend(tried);
    }
    const size_t i = static_cast<size_t>(std::countr_zero(mask));
    const PrimePower& pp = primes_[i];
    const uint64_t p = pp.prime;
    const uint64_t q = pp.power;
    const uint64_t inverse = inverse_mod(cq % q, q);  // cq^-1 mod q
    const uint64_t cq_p = cq % p;
    return for_each_group(node, i, [&](const Group& g, std::span<const Item> child) {
      uint64_t holes = 0;
      if (!count_uncovered(child, &holes)) return false;
      if (holes == 0) return true;
      // The values t of the group in increasing order of c' = CRT(c mod cq, t mod q)
      // = c + cq * u with u = (t - c) / cq mod q: u runs through u0 + p^depth * x.
      uint64_t pd = 1;
      for (unsigned d = 0; d < g.depth; ++d) pd *= p;
      const uint64_t u0 = mul_mod((g.prefix + pd - c % pd) % pd, inverse % pd, pd);
      // Digit `depth` of t for x = 0, and how it moves with x.
      uint64_t digit = 0;
      if (!g.excluded.empty()) {
        const uint64_t pd1 = pd * p;
        digit = static_cast<uint64_t>((u128{c} + u128{cq} * u0) % pd1) / pd;
      }
      for (uint64_t x = 0; x < q / pd; ++x) {
        const u128 next = u128{c} + u128{cq} * (u0 + pd * x);
        if (next >= bound()) break;
        if (!budget_->spend(1)) return false;
        bool skip = false;
        if (!g.excluded.empty()) {
          skip = std::find(g.excluded.begin(), g.excluded.end(), digit) != g.excluded.end();
          digit = (digit + cq_p) % p;
        }
        if (skip) continue;
        if (!holes_of_holed(child, static_cast<uint64_t>(next), cq * q)) return false;
      }
      return true;
    });
  }

  std::span<const WeightedClass> classes_;
  uint64_t period_;
  std::vector<PrimePower> primes_;
  CountBudget* budget_;
  std::vector<Item> root_;
  std::vector<uint64_t> position_hash_;
  Memo<uint64_t> uncovered_memo_;
  Memo<Histogram> histogram_memo_;
  Memo<Privates> private_memo_;
  StretchMarks marks_;
  std::vector<uint64_t> multiplicity_;  // a leaf's, reused
  std::vector<uint32_t> owner_;
  std::vector<uint64_t> tally_;
  std::vector<uint16_t> narrow_;
  size_t want_ = 0;
  uint64_t below_ = 0;
  std::priority_queue<uint64_t> found_;  // the smallest holes so far, the largest on top
};

Counter::Counter(std::span<const WeightedClass> classes, uint64_t period, CountBudget* budget)
    : impl_(std::make_unique<Impl>(classes, period, budget)) {}
Counter::~Counter() = default;

std::optional<uint64_t> Counter::uncovered() { return impl_->uncovered(); }
std::optional<Histogram> Counter::histogram() { return impl_->histogram(); }
std::optional<std::vector<uint64_t>> Counter::private_counts() { return impl_->private_counts(); }
std::optional<std::vector<uint64_t>> Counter::smallest_holes(size_t count, uint64_t below) {
  return impl_->smallest_holes(count, below);
}

}  // namespace amberlode

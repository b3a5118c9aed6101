// The split sweep; see split.h. All values are below the period, which is below 2^64, so
// residues and moduli are held in 64 bits and every product is taken in 128.
#include "verify/sweep/split/split.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "base/arith.h"
#include "base/factor.h"
#include "verify/sweep/class.h"
#include "verify/sweep/marking.h"
#include "verify/sweep/split/memo.h"

namespace amberlode {

namespace {

// A subproblem's period at or below this ends the split in a bitset sweep: a byte per
// residue in the first-level cache, and marking is cheaper than another split there.
constexpr uint64_t LEAF_PERIOD = 4096;

// The nodes' lists and the trie's path never hold more than this when a split begins (or,
// for a family of more than MOST_CLASSES classes, which only a library caller's larger
// period limit admits, as much for each class as MOST_CLASSES classes would have); a
// family that would need more gives way as one past its budget does. One split adds at
// most LIST_BYTES_PER_CLASS a class of its node: its list of active classes and that of
// the others beside a class of modulus 1 (24 bytes a class each), the trie's entries (48),
// and the digits, one for each group of the trie passed through that no deeper group
// holds (8 bytes for each such group, at most one a class beside one a level).
constexpr size_t LIST_BYTES = size_t{512} * 1024;
constexpr size_t LIST_BYTES_PER_CLASS = 2 * 24 + 48 + 8 + 24;  // and a margin

// One class as a subproblem holds it: modulus and residue projected onto the primes not
// yet split off, its file position, and which primes of the period still divide the
// modulus (bit i for prime i, smallest first).
struct SplitClass {
  uint64_t modulus;
  uint64_t residue;
  uint32_t index;
  uint16_t primes;
};

// The split's whole state for an admitted family (at most MOST_CLASSES classes): the
// lists, the memo with its two lists for comparing keys and its position hashes (16 bytes
// a class), the marks of a stretch of at most SEARCH_PREFIX_RESIDUES = 2^15 residues (two
// bitsets), the root's classes and a flag a class. It stays within 1 MiB whatever the
// family.
constexpr size_t ADMITTED_STATE_BYTES =
    LIST_BYTES + LIST_BYTES_PER_CLASS * MOST_CLASSES + SplitMemo::MAX_BYTES +
    size_t{16} * MOST_CLASSES + 2 * (size_t{1} << 15) / 8 + (sizeof(SplitClass) + 1) * MOST_CLASSES;
static_assert(ADMITTED_STATE_BYTES <= size_t{1} << 20);

// A group of values t in Z/q that no class tells apart: t = prefix (mod p^depth), and
// when `excluded` is not empty, digit `depth` of t is none of those (the digits that some
// class does tell apart, handled by groups of their own).
struct Group {
  uint64_t prefix;
  unsigned depth;
  std::span<const uint64_t> excluded;
};

class Splitter {
 public:
  // Lists that a node fills and empties again, kept per depth of the recursion so that
  // a node allocates nothing once its depth has been reached before.
  struct Deep {
    SplitClass projected;
    uint64_t low;  // residue mod p^f
    uint64_t key;  // the first f digits of `low`, most significant first, as a number
    unsigned f;
  };
  struct Scratch {
    std::vector<SplitClass> active;
    std::vector<SplitClass> others;
    std::vector<Deep> deep;
    std::vector<uint64_t> digits;
  };
  class Lease {
   public:
    explicit Lease(Splitter* s) : s_(s) {
      if (s_->pool_.size() == s_->leased_) s_->pool_.push_back(std::make_unique<Scratch>());
      scratch_ = s_->pool_[s_->leased_++].get();
    }
    ~Lease() { --s_->leased_; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Scratch& operator*() const { return *scratch_; }

   private:
    Splitter* s_;
    Scratch* scratch_;
  };

  Splitter(std::span<const ResidueClass> classes, uint64_t period,
           std::vector<uint8_t> shown_essential, const SplitBudget& budget)
      : period_(period),
        primes_(factor_u64(period)),
        found_(std::move(shown_essential)),
        budget_(budget),
        list_budget_(std::max(LIST_BYTES, LIST_BYTES / MOST_CLASSES * classes.size())),
        memo_(classes.size()) {
    root_.reserve(classes.size());
    for (size_t j = 0; j < classes.size(); ++j) {
      // Exact: a_j < n_j <= period < 2^64, and j < k <= the divisor count of the period.
      SplitClass c{static_cast<uint64_t>(classes[j].modulus),
                   static_cast<uint64_t>(classes[j].residue), static_cast<uint32_t>(j), 0};
      for (size_t i = 0; i < primes_.size(); ++i) {
        if (c.modulus % primes_[i].prime == 0) c.primes |= uint16_t(1u << i);
      }
      root_.push_back(c);
    }
  }

  SplitOutcome run() {
    SplitOutcome out;
    const Status coverage = visit(root_, Mode::full);
    if (coverage == Status::covered) {
      out.decided = true;
      const auto first = std::find(found_.begin(), found_.end(), 0);
      if (first != found_.end()) {
        out.result = {SweepResult::Kind::not_essential, 0,
                      static_cast<size_t>(first - found_.begin())};
      }
    } else if (coverage == Status::hole) {
      out.has_hole = true;
      budget_.nodes = nodes_ + budget_.nodes;
      budget_.work = work_ + budget_.search_work;
      uint64_t best = UINT64_MAX;
      const Status searched = least_hole(root_, 0, 1, &best);
      if (searched == Status::covered && best != UINT64_MAX) {
        out.decided = true;
        out.result = {SweepResult::Kind::uncovered, best, 0};
      } else if (searched == Status::over) {
        // A search that found no early branch to cut gives way to a marking pass over the
        // first residues, where a hole that is early but past the caller's own prefix lies.
        const uint64_t end = std::min(period_, budget_.search_prefix);
        work_ += marks_.mark_coverage(std::span<const SplitClass>(root_), end);
        const uint64_t hole = marks_.first_hole();
        if (hole < end) {
          out.decided = true;
          out.result = {SweepResult::Kind::uncovered, hole, 0};
        }
      }
    }
    out.nodes = nodes_;
    out.work = work_;
    return out;
  }

 private:
  // covered: no hole (and in full mode every class's own residues here were looked for);
  // hole: a residue of the subproblem lies in none of its classes; over: out of budget.
  enum class Status { covered, hole, over };
  // full: coverage, and a residue of its own for each class still looked for (a hole
  // anywhere ends the whole question, for then the family does not cover). exists:
  // whether there is a hole at all.
  enum class Mode { full, exists };

  uint16_t primes_of(std::span<const SplitClass> node) const {
    uint16_t mask = 0;
    for (const SplitClass& c : node) mask |= c.primes;
    return mask;
  }
  uint64_t period_of(uint16_t mask) const {
    uint64_t m = 1;
    for (; mask != 0; mask &= uint16_t(mask - 1)) m *= primes_[std::countr_zero(mask)].power;
    return m;
  }
  bool sought(const SplitClass& c) const { return found_[c.index] == 0; }

  size_t list_bytes() const {
    size_t bytes = 0;
    for (const std::unique_ptr<Scratch>& s : pool_) {
      bytes += (s->active.capacity() + s->others.capacity()) * sizeof(SplitClass) +
               s->deep.capacity() * sizeof(Deep) + s->digits.capacity() * sizeof(uint64_t);
    }
    return bytes;
  }

  bool spend(uint64_t work) {
    ++nodes_;
    work_ += work;
    return nodes_ <= budget_.nodes && work_ <= budget_.work;
  }

  Status visit(std::span<const SplitClass> node, Mode mode) {
    if (!spend(node.size())) return Status::over;
    // A class of modulus 1 covers the whole subproblem. Two of them leave nobody a residue
    // of their own; one alone has one exactly where the others leave a hole.
    const SplitClass* whole = nullptr;
    size_t wholes = 0;
    for (const SplitClass& c : node) {
      if (c.modulus == 1) {
        whole = &c;
        ++wholes;
      }
    }
    if (wholes >= 2 || (wholes == 1 && (mode == Mode::exists || !sought(*whole)))) {
      return Status::covered;
    }
    if (wholes == 1) {
      const Lease lease(this);
      std::vector<SplitClass>& others = (*lease).others;
      others.clear();
      others.reserve(node.size());
      for (const SplitClass& c : node) {
        if (&c != whole) others.push_back(c);
      }
      const Status s = visit(others, Mode::exists);
      if (s == Status::over) return s;
      if (s == Status::hole) found_[whole->index] = 1;
      return Status::covered;
    }
    const uint16_t mask = primes_of(node);
    const uint64_t period = period_of(mask);
    // Density: the classes hold sum period / n residues with repeats; fewer than the
    // period leave a hole. Exact in 128 bits: each term is below 2^64, and there are fewer
    // terms than divisors of the period (under 2^17).
    u128 held = 0;
    for (const SplitClass& c : node) {
      held += period / c.modulus;
      if (held >= period) break;
    }
    if (held < period) return Status::hole;
    if (mode == Mode::full &&
        std::none_of(node.begin(), node.end(), [&](const SplitClass& c) { return sought(c); })) {
      mode = Mode::exists;
    }

    const MemoKey key = memo_.key_of(node, mask);
    const MemoState known = memo_.find(key, node);
    if (known == MemoState::has_hole) return Status::hole;
    if (known == MemoState::covers_full || (known == MemoState::covers && mode == Mode::exists)) {
      return Status::covered;
    }
    const Status s = period <= LEAF_PERIOD ? leaf(node, period, mode) : split(node, mask, mode);
    if (s == Status::hole) memo_.store(key, node, MemoState::has_hole);
    if (s == Status::covered) {
      memo_.store(key, node, mode == Mode::full ? MemoState::covers_full : MemoState::covers);
    }
    return s;
  }

  Status leaf(std::span<const SplitClass> node, uint64_t period, Mode mode) {
    work_ += mode == Mode::full ? marks_.mark(node, period) : marks_.mark_coverage(node, period);
    if (marks_.first_hole() < period) return Status::hole;
    if (mode == Mode::full) {
      for (const SplitClass& c : node) {
        if (sought(c) && marks_.has_own_residue(c)) found_[c.index] = 1;
      }
    }
    return work_ <= budget_.work ? Status::covered : Status::over;
  }

  // The classes of a node split along the smallest prime p of its period, q = p^e: those
  // that p does not divide, active for every t, and for the others the lowest f digits of
  // their residue (f the exponent of p in their modulus), which every active t shares.

  // Calls each(group, child) for every group of values t of the split of `node` at prime
  // `i`, with the projected family that its values share, until one returns other than
  // covered.
  template <class Each>
  Status for_each_group(std::span<const SplitClass> node, size_t i, Each each) {
    const PrimePower& pp = primes_[i];
    const uint64_t p = pp.prime;
    const uint16_t bit = uint16_t(1u << i);
    work_ += node.size();
    if (list_bytes() > list_budget_) return Status::over;
    const Lease lease(this);
    // The classes that p does not divide, active for every t, and after them the classes
    // along the current walk of the digit trie: every group's projected family is a prefix
    // of this one list, which never outgrows the node (each class enters it at most once).
    std::vector<SplitClass>& active = (*lease).active;
    std::vector<Deep>& deep = (*lease).deep;
    std::vector<uint64_t>& digits = (*lease).digits;
    // Room for the node at once: a list grown step by step would leave the heap holding
    // each size it passed through, and `active` must not move while a group is visited.
    active.clear();
    active.reserve(node.size());
    deep.clear();
    deep.reserve(node.size());
    digits.clear();
    digits.reserve(node.size() + pp.exponent);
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
      for (unsigned g = f; g < pp.exponent; ++g) key *= p;  // zeros after the f digits
      deep.push_back(
          {{m, c.residue % m, c.index, uint16_t(c.primes & ~bit)}, c.residue % pf, key, f});
    }
    // Digit sequences in lexicographic order, a sequence before its extensions (the keys
    // pad them with zeros, and the shorter sequence goes first on a tie): then the classes
    // of each prefix of digits lie together, those that end there first.
    std::sort(deep.begin(), deep.end(), [](const Deep& a, const Deep& b) {
      return a.key != b.key ? a.key < b.key : a.f < b.f;
    });
    work_ += deep.size();
    const auto emit = [&](const Group& g) {
      work_ += active.size();
      return each(g, std::span<const SplitClass>(active));
    };
    // The groups under the classes deep[lo, hi), which share their first `depth` digits
    // (the value `prefix`).
    const auto walk = [&](auto& self, size_t lo, size_t hi, unsigned depth, uint64_t prefix,
                          uint64_t scale) -> Status {
      const size_t mark_path = active.size();
      while (lo < hi && deep[lo].f == depth) active.push_back(deep[lo++].projected);
      Status s = Status::covered;
      if (lo == hi) {
        s = emit({prefix, depth, {}});
      } else {
        const size_t first_digit = digits.size();
        for (size_t j = lo; j < hi && s == Status::covered;) {
          const uint64_t w = deep[j].low / scale % p;
          size_t end = j;
          while (end < hi && deep[end].low / scale % p == w) ++end;
          digits.push_back(w);
          s = self(self, j, end, depth + 1, prefix + w * scale, scale * p);
          j = end;
        }
        const size_t distinct = digits.size() - first_digit;
        if (s == Status::covered && distinct < p) {
          // The digits of this level stay in `digits` while the group is visited.
          s = emit(
              {prefix, depth, std::span<const uint64_t>(digits.data() + first_digit, distinct)});
        }
        digits.resize(first_digit);
      }
      active.resize(mark_path);
      return s;
    };
    return walk(walk, 0, deep.size(), 0, 0, 1);
  }

  Status split(std::span<const SplitClass> node, uint16_t mask, Mode mode) {
    return for_each_group(
        node, static_cast<size_t>(std::countr_zero(mask)),
        [&](const Group&, std::span<const SplitClass> child) { return visit(child, mode); });
  }

  // The least residue r below `*best` with r = c (mod cq) whose residue modulo the node's
  // period is a hole of the node, into *best; `cq` is the product of the prime powers split
  // off above, coprime to the node's period. Returns over when out of budget.
  Status least_hole(std::span<const SplitClass> node, uint64_t c, uint64_t cq, uint64_t* best) {
    const Status has = visit(node, Mode::exists);
    if (has != Status::hole) return has;
    return least_hole_of_holed(node, c, cq, best);
  }

  // The same for a node known to have a hole.
  Status least_hole_of_holed(std::span<const SplitClass> node, uint64_t c, uint64_t cq,
                             uint64_t* best) {
    if (c >= *best) return Status::covered;
    const uint16_t mask = primes_of(node);
    const uint64_t period = period_of(mask);
    if (period <= LEAF_PERIOD) {
      // Every hole s of the leaf gives r = c + cq * ((s - c) / cq mod period).
      work_ += marks_.mark_coverage(node, period);
      const uint64_t inverse = inverse_mod(cq % period, period);
      const uint64_t cm = c % period;
      marks_.for_each_hole([&](uint64_t s) {
        const uint64_t u = mul_mod((s + period - cm) % period, inverse, period);
        *best = std::min(*best, c + cq * u);
        ++work_;
      });
      return work_ <= budget_.work ? Status::covered : Status::over;
    }
    const size_t i = static_cast<size_t>(std::countr_zero(mask));
    const PrimePower& pp = primes_[i];
    const uint64_t p = pp.prime;
    const uint64_t q = pp.power;
    const uint64_t inverse = inverse_mod(cq % q, q);  // cq^-1 mod q
    const uint64_t cq_p = cq % p;
    return for_each_group(node, i, [&](const Group& g, std::span<const SplitClass> child) {
      // Every value of the group shares the child, so a child without holes is passed over
      // once for all of them.
      const Status has = visit(child, Mode::exists);
      if (has != Status::hole) return has;
      // The values t of the group in increasing order of c' = CRT(c mod cq, t mod q)
      // = c + cq * u with u = (t - c) / cq mod q: u runs through u0 + p^depth * x.
      uint64_t pd = 1;
      for (unsigned d = 0; d < g.depth; ++d) pd *= p;
      const uint64_t u0 = mul_mod((g.prefix + pd - c % pd) % pd, inverse % pd, pd);
      const uint64_t count = q / pd;  // values of x
      // Digit `depth` of t for x = 0, and how it moves with x: t = c + cq * u mod q.
      uint64_t digit = 0;
      if (!g.excluded.empty()) {
        const uint64_t pd1 = pd * p;
        const uint64_t t0 = static_cast<uint64_t>((u128{c} + u128{cq} * u0) % pd1);
        digit = t0 / pd;
      }
      for (uint64_t x = 0; x < count; ++x) {
        const u128 cprime = u128{c} + u128{cq} * (u0 + pd * x);
        if (cprime >= *best) break;
        if (!spend(1)) return Status::over;
        bool skip = false;
        if (!g.excluded.empty()) {
          skip = std::find(g.excluded.begin(), g.excluded.end(), digit) != g.excluded.end();
          digit = (digit + cq_p) % p;
        }
        if (skip) continue;
        const Status s = least_hole_of_holed(child, static_cast<uint64_t>(cprime), cq * q, best);
        if (s == Status::over) return s;
      }
      return Status::covered;
    });
  }

  uint64_t period_;
  std::vector<PrimePower> primes_;
  std::vector<uint8_t> found_;  // found_[j]: class j has shown a residue of its own
  SplitBudget budget_;
  size_t list_budget_;
  uint64_t nodes_ = 0;
  uint64_t work_ = 0;
  std::vector<SplitClass> root_;
  StretchMarks marks_;  // the bitset sweep's, reused
  SplitMemo memo_;
  std::vector<std::unique_ptr<Scratch>> pool_;
  size_t leased_ = 0;
};

}  // namespace

SplitOutcome split_sweep(std::span<const ResidueClass> classes, uint64_t period,
                         std::vector<uint8_t> shown_essential, const SplitBudget& budget) {
  return Splitter(classes, period, std::move(shown_essential), budget).run();
}

}  // namespace amberlode

// Coverage of a family by marking; see coverage.h.
//
// Every value here is below 2^32: residues and moduli are at most the period, which
// never exceeds SAFETY_LIMIT (10^8), so they are held in 32 bits exactly. Classes that
// repeat are merged into one distinct class with a weight (the number of copies). The
// marking array holds, per residue, the number of distinct classes that contain it: two
// distinct classes with the same modulus are disjoint, so that number is at most the
// number of divisors of the period, 768, and fits 16 bits. The multiplicity itself, a sum
// of weights, can exceed 16 bits only when classes repeat; it is then counted in a first
// pass that saturates at 65535 and recounts the saturated residues directly.
#include "verify/coverage.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "base/cancel.h"
#include "verify/irredundant.h"

namespace amberlode {

namespace {

constexpr uint16_t SATURATED = 0xFFFF;
constexpr uint32_t NO_HOLE = ~uint32_t{0};  // no residue is that large
constexpr size_t NONE = ~size_t{0};
// Residues worked at a time, about: 128 KiB of marks, which stay in a core's cache.
constexpr uint32_t BLOCK_TARGET = uint32_t{1} << 16;

struct Distinct {
  uint32_t modulus;
  uint32_t residue;
  uint64_t weight;  // copies in the family
  size_t first;     // positions (from 0) of its first, second and last copy
  size_t second;    // NONE with one copy
  size_t last;
  bool operator<(const Distinct& o) const {
    return modulus != o.modulus ? modulus < o.modulus : residue < o.residue;
  }
};

// The distinct classes sorted by modulus and residue, and the distinct class of each
// class of the family.
struct Family {
  std::vector<Distinct> distinct;
  std::vector<size_t> of_class;
  std::vector<uint32_t> moduli;  // the distinct moduli, increasing

  // The distinct class a (mod n), or NONE.
  size_t find(uint32_t n, uint32_t a) const {
    const Distinct key{n, a, 0, 0, 0, 0};
    const auto it = std::lower_bound(distinct.begin(), distinct.end(), key);
    if (it == distinct.end() || it->modulus != n || it->residue != a) return NONE;
    return static_cast<size_t>(it - distinct.begin());
  }
};

Family merge_copies(std::span<const ResidueClass> classes) {
  std::vector<size_t> order(classes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const auto key = [&](size_t i) { return std::pair{classes[i].modulus, classes[i].residue}; };
  std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) { return key(i) < key(j); });
  Family f;
  f.of_class.resize(classes.size());
  for (const size_t i : order) {
    const auto n = static_cast<uint32_t>(classes[i].modulus);
    const auto a = static_cast<uint32_t>(classes[i].residue);
    if (f.distinct.empty() || f.distinct.back().modulus != n || f.distinct.back().residue != a) {
      f.distinct.push_back({n, a, 0, i, NONE, i});
      if (f.moduli.empty() || f.moduli.back() != n) f.moduli.push_back(n);
    }
    Distinct& d = f.distinct.back();
    if (d.weight == 1) d.second = i;
    d.last = i;
    ++d.weight;
    f.of_class[i] = f.distinct.size() - 1;
  }
  return f;
}

// The period is worked through in blocks that stay in a core's cache. The classes whose
// modulus divides `base` (the largest divisor of the period up to BLOCK_TARGET) repeat
// within every `base` residues, so they are worked out once over [0, base) and copied
// into each block; a block is a whole number of bases. Only the other classes, whose
// residues are sparse, are walked block by block, each with a cursor at its next residue.
struct Blocks {
  uint32_t base = 1;
  uint32_t size = 1;
  std::vector<uint8_t> small;  // per distinct class: its modulus divides `base`

  Blocks(const Family& f, uint32_t period) {
    for (uint32_t d = 1; d <= period / d; ++d) {
      if (period % d != 0) continue;
      if (d <= BLOCK_TARGET) base = std::max(base, d);
      if (period / d <= BLOCK_TARGET) base = std::max(base, period / d);
    }
    size = base * (BLOCK_TARGET / base);
    small.resize(f.distinct.size());
    for (size_t j = 0; j < f.distinct.size(); ++j) small[j] = base % f.distinct[j].modulus == 0;
  }
};

// Adds the weighted multiplicity of every residue to `hist`, using `marks` (all zero) as
// scratch: a saturating pass, then a direct count for each saturated residue.
void count_weighted(const Family& f, uint32_t period, std::vector<uint16_t>& marks,
                    std::vector<uint64_t>& hist) {
  for (const Distinct& d : f.distinct) {
    if (cancel_requested()) return;
    const uint64_t w = d.weight;
    for (uint32_t r = d.residue; r < period; r += d.modulus) {
      const uint16_t m = marks[r];
      marks[r] = w >= uint64_t{SATURATED} - m ? SATURATED : static_cast<uint16_t>(m + w);
    }
  }
  std::map<uint64_t, uint64_t> large;
  // A stopped count is never read: the call that asked to stop answers for it.
  CancelPoll poll;
  uint64_t work = 0;
  for (uint32_t r = 0; r < period; ++r) {
    if (marks[r] != SATURATED) {
      ++hist[marks[r]];
      continue;
    }
    work += f.moduli.size();
    if (poll.at(work)) break;
    uint64_t m = 0;
    for (const uint32_t n : f.moduli) {
      const size_t j = f.find(n, r % n);
      if (j != NONE) m += f.distinct[j].weight;
    }
    ++large[m];
  }
  if (!large.empty()) hist.resize(large.rbegin()->first + 1, 0);
  for (const auto& [m, count] : large) hist[m] += count;
}

// The least period d of the residues r < period with marks[r] == 0, for a set that is
// not empty: d starts at the period and is divided by each prime while the set stays
// invariant. Once the set is known to be d-periodic only [0, d) is looked at, so the
// tests that succeed cost less than 2 * period in all.
// `first` and `last` are the smallest and the largest hole: a shift that moves either
// onto a covered residue is refused without a scan.
uint32_t least_hole_period(const std::vector<uint16_t>& marks, uint32_t period, uint32_t first,
                           uint32_t last) {
  std::vector<uint32_t> primes;
  uint32_t rest = period;
  for (uint32_t p = 2; p <= rest / p; ++p) {
    if (rest % p != 0) continue;
    primes.push_back(p);
    while (rest % p == 0) rest /= p;
  }
  if (rest > 1) primes.push_back(rest);
  uint32_t d = period;
  for (const uint32_t p : primes) {
    while (d % p == 0) {
      const uint32_t t = d / p;
      // Holes below d stand for all of them once the set is d-periodic.
      const uint32_t low = first % d;
      const uint32_t high = last % d;
      bool invariant = marks[(low + t) % d] == 0 && marks[(high + t) % d] == 0;
      for (uint32_t r = 0; invariant && r + t < d; ++r) {
        if ((marks[r] == 0) != (marks[r + t] == 0)) {
          invariant = false;
          break;
        }
      }
      if (!invariant) break;
      d = t;
    }
  }
  return d;
}

// The irredundant subfamily (verify/irredundant.h), each class's fate told by marking.
//
// A pending class j is kept exactly when some residue r has j as its last class and no
// other class holding r is kept: the earlier ones are then all dropped and the later ones
// do not exist. Each pass supposes that every pending class is dropped and finds the first
// pending class that is kept all the same; up to it, the supposition was exact. So there
// is one pass, in blocks like the marking, for each pending class that is kept, plus one.
//
// Each pass costs about the marking pass; once `work_limit` would be passed the result is
// left incomplete and false returned.
// One pass of irredundant(), which supposes every pending class (not kept, rank at least
// `decided`) dropped: the rank of the first of them kept all the same, or m. A plain
// function rather than the closure irredundant() hands on, so that its loops keep the
// sizes in registers (a closure's captures are read again after every store through a
// reference; bench/README.md has the figures).
struct PassScratch {
  std::vector<size_t> base_last;
  std::vector<uint16_t> base_kept;
  std::vector<size_t> last;
  std::vector<uint16_t> kept_count;
  std::vector<uint32_t> cursor;
};
size_t first_kept_by_marking(const Family& f, const Blocks& blocks, uint32_t period,
                             const std::vector<size_t>& rank, const std::vector<uint8_t>& kept,
                             size_t decided, PassScratch* s) {
  const size_t m = f.distinct.size();
  // Per residue of a block: the rank of the last class holding it (m for none) and how
  // many kept classes hold it; the small classes' share comes from the base.
  const uint32_t base = blocks.base;
  std::vector<size_t>& base_last = s->base_last;
  std::vector<uint16_t>& base_kept = s->base_kept;
  std::vector<size_t>& last = s->last;
  std::vector<uint16_t>& kept_count = s->kept_count;
  std::vector<uint32_t>& cursor = s->cursor;
  std::fill(base_last.begin(), base_last.end(), m);
  std::fill(base_kept.begin(), base_kept.end(), uint16_t{0});
  for (size_t j = 0; j < m; ++j) {
    const Distinct& d = f.distinct[j];
    cursor[j] = d.residue;
    if (!blocks.small[j]) continue;
    for (uint32_t r = d.residue; r < base; r += d.modulus) {
      if (base_last[r] == m || base_last[r] < rank[j]) base_last[r] = rank[j];
      base_kept[r] += kept[j];
    }
  }
  size_t first = m;
  for (uint32_t lo = 0; lo < period; lo += blocks.size) {
    // A stopped pass's answer is never read: the call that asked to stop answers for it.
    if (cancel_requested()) return first;
    const uint32_t len = std::min(period - lo, blocks.size);
    for (uint32_t i = 0; i < len; i += base) {
      std::copy(base_last.begin(), base_last.end(), last.begin() + i);
      std::copy(base_kept.begin(), base_kept.end(), kept_count.begin() + i);
    }
    const uint32_t hi = lo + len;
    for (size_t j = 0; j < m; ++j) {
      if (blocks.small[j]) continue;
      const uint32_t n = f.distinct[j].modulus;
      const size_t rj = rank[j];
      uint32_t r = cursor[j];
      for (; r < hi; r += n) {
        size_t& l = last[r - lo];
        if (l == m || l < rj) l = rj;
        kept_count[r - lo] += kept[j];
      }
      cursor[j] = r;
    }
    for (uint32_t i = 0; i < len; ++i) {
      const size_t l = last[i];
      if (kept_count[i] == 0 && l >= decided && l < first) first = l;
    }
  }
  return first;
}

bool irredundant(const Family& f, const Blocks& blocks, uint32_t period,
                 const std::vector<uint8_t>& sole, uint64_t work_limit,
                 std::vector<uint64_t>* numbers) {
  uint64_t pass_work = period;
  for (const Distinct& d : f.distinct) pass_work += period / d.modulus;
  uint64_t spent = 0;
  const size_t m = f.distinct.size();
  PassScratch scratch{std::vector<size_t>(blocks.base), std::vector<uint16_t>(blocks.base),
                      std::vector<size_t>(blocks.size), std::vector<uint16_t>(blocks.size),
                      std::vector<uint32_t>(m)};
  const auto first_kept = [&](const DecisionOrder& order, const std::vector<uint8_t>& kept,
                              size_t decided) -> std::optional<size_t> {
    if (work_limit - spent < pass_work) return std::nullopt;
    spent += pass_work;
    return first_kept_by_marking(f, blocks, period, order.rank, kept, decided, &scratch);
  };
  std::vector<size_t> last_copy(m);
  for (size_t j = 0; j < m; ++j) last_copy[j] = f.distinct[j].last;
  std::optional<std::vector<uint64_t>> kept = irredundant_subfamily(last_copy, sole, first_kept);
  if (!kept) return false;
  *numbers = std::move(*kept);
  return true;
}

// What each distinct class covers alone. A class with copies covers nothing alone.
struct Alone {
  uint64_t count = 0;
  uint32_t witness = 0;
  uint32_t spread = 0;  // gcd(period / n, the steps between its private residues)
};

// The marking pass: the marks of every residue, the multiplicity histogram of distinct
// marks (when no class repeats), what each distinct class alone covers, whether it holds a
// residue no other distinct class holds (`sole`), and the holes met on the way.
struct Marked {
  std::vector<uint16_t> marks;
  std::vector<uint64_t> hist;
  std::vector<Alone> alone;
  std::vector<uint8_t> sole;
  std::vector<u128> first_holes;
  uint32_t first_hole = NO_HOLE;
  uint32_t last_hole = NO_HOLE;
};

// `zeros` are the marks, all zero; `hist` holds the multiplicities already counted when classes
// repeat.
Marked mark_period(const Family& f, const Blocks& blocks, uint32_t period, bool repeats,
                   size_t holes, std::vector<uint16_t> zeros, std::vector<uint64_t> hist) {
  Marked k;
  k.marks = std::move(zeros);
  k.hist = std::move(hist);
  k.alone.resize(f.distinct.size());
  k.sole.assign(f.distinct.size(), 0);
  // Multiplicities up to the number of distinct moduli come from the distinct marks.
  if (!repeats) k.hist.assign(f.moduli.size() + 1, 0);
  // The marks of the small classes over one base, with the one small class that holds
  // each residue held by exactly one.
  const uint32_t base = blocks.base;
  std::vector<uint16_t> base_marks(base, 0);
  std::vector<uint32_t> base_owner(base, 0);
  for (size_t j = 0; j < f.distinct.size(); ++j) {
    const Distinct& d = f.distinct[j];
    if (!blocks.small[j]) continue;
    for (uint32_t r = d.residue; r < base; r += d.modulus) {
      ++base_marks[r];
      base_owner[r] = static_cast<uint32_t>(j);  // exact: j < 2^32 distinct small classes
    }
  }
  const auto alone_at = [&](size_t j, uint32_t r) {
    k.sole[j] = 1;
    const Distinct& d = f.distinct[j];
    if (d.weight != 1) return;
    Alone& a = k.alone[j];
    if (a.count == 0) {
      a.witness = r;
    } else if (a.spread != 1) {
      const uint32_t step = (r - a.witness) / d.modulus;
      if (step % a.spread != 0) a.spread = std::gcd(a.spread, step);
    }
    ++a.count;
  };
  std::vector<uint32_t> cursor(f.distinct.size());
  for (size_t j = 0; j < f.distinct.size(); ++j) {
    cursor[j] = f.distinct[j].residue;
    k.alone[j].spread = period / f.distinct[j].modulus;
  }
  std::vector<uint16_t>& marks = k.marks;
  for (uint32_t lo = 0; lo < period; lo += blocks.size) {
    // A stopped analysis is never read: the call that asked to stop answers for it.
    if (cancel_requested()) break;
    // Exact: lo + size <= SAFETY_LIMIT + BLOCK_TARGET < 2^32.
    const uint32_t len = std::min(period - lo, blocks.size);
    const uint32_t hi = lo + len;
    for (uint32_t i = 0; i < len; i += base) {
      std::copy(base_marks.begin(), base_marks.end(), marks.begin() + lo + i);
    }
    for (size_t j = 0; j < f.distinct.size(); ++j) {
      if (blocks.small[j]) continue;
      const uint32_t n = f.distinct[j].modulus;
      uint32_t r = cursor[j];
      for (; r < hi; r += n) ++marks[r];
    }
    // Residues held once: by a small class when the base says so, else by a large one,
    // which finds them itself below.
    for (uint32_t r = lo, i = 0; r < hi; ++r) {
      const uint16_t mark = marks[r];
      if (!repeats) ++k.hist[mark];
      if (mark == 1 && base_marks[i] == 1) alone_at(base_owner[i], r);
      if (mark == 0) {
        if (k.last_hole == NO_HOLE) k.first_hole = r;
        k.last_hole = r;
        if (k.first_holes.size() < holes) k.first_holes.push_back(r);
      }
      if (++i == base) i = 0;
    }
    for (size_t j = 0; j < f.distinct.size(); ++j) {
      if (blocks.small[j]) continue;
      const uint32_t n = f.distinct[j].modulus;
      uint32_t r = cursor[j];
      for (; r < hi; r += n) {
        if (marks[r] == 1) alone_at(j, r);
      }
      cursor[j] = r;
    }
  }
  return k;
}

// The hole period and the hole classes from the marks of a family with holes.
void hole_figures(const Marked& k, uint32_t period, size_t holes, Coverage* c) {
  const uint32_t d = least_hole_period(k.marks, period, k.first_hole, k.last_hole);
  c->hole_period = d;
  c->hole_class_count = c->uncovered_count / (period / d);
  for (uint32_t r = 0; r < d && c->hole_classes.size() < holes; ++r) {
    if (k.marks[r] == 0) c->hole_classes.push_back(r);
  }
}

// The first other distinct class that contains each distinct class: a (mod n) lies in
// b (mod m) exactly when m divides n and a mod m = b.
std::vector<size_t> containers(const Family& f) {
  std::vector<size_t> container(f.distinct.size(), NONE);
  for (size_t j = 0; j < f.distinct.size(); ++j) {
    const Distinct& d = f.distinct[j];
    for (const uint32_t m : f.moduli) {
      if (m > d.modulus) break;
      if (d.modulus % m != 0) continue;
      const size_t e = f.find(m, d.residue % m);
      if (e != NONE && e != j) container[j] = std::min(container[j], f.distinct[e].first);
    }
  }
  return container;
}

// Per class of the family: its container, what it alone covers, its witness and shrink.
std::vector<ClassCoverage> class_figures(const Family& f, const std::vector<Alone>& alone,
                                         size_t count) {
  const std::vector<size_t> container = containers(f);
  std::vector<ClassCoverage> classes(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t j = f.of_class[i];
    const Distinct& d = f.distinct[j];
    ClassCoverage& r = classes[i];
    // Another copy of the same class contains it too: the first copy but this one.
    const size_t copy = i == d.first ? d.second : d.first;
    const size_t in = std::min(container[j], copy);
    r.contained_in = in == NONE ? 0 : in + 1;
    if (d.weight != 1 || alone[j].count == 0) continue;
    r.private_count = alone[j].count;
    r.has_witness = true;
    r.witness = alone[j].witness;
    r.shrink_modulus = u128{d.modulus} * alone[j].spread;
    r.shrink_residue = alone[j].witness % r.shrink_modulus;  // canonical: below the modulus
    r.shrinkable = alone[j].spread > 1;
  }
  return classes;
}

}  // namespace

uint64_t marking_work(std::span<const ResidueClass> classes, u128 period) {
  // Exact: period <= SAFETY_LIMIT, and the sum of period / n over distinct classes is at
  // most period times the number of distinct moduli, within 2^64 for any family that fits
  // in memory. Copies are counted once each: a repeated class is marked once.
  std::vector<std::pair<u128, u128>> sorted;
  sorted.reserve(classes.size());
  for (const ResidueClass& c : classes) sorted.emplace_back(c.modulus, c.residue);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  uint64_t work = 2 * static_cast<uint64_t>(period);
  for (const auto& [n, a] : sorted) work += static_cast<uint64_t>(period / n);
  if (sorted.size() < classes.size()) work *= 2;  // the weighted count's pass
  // A residue held SATURATED times or more is recounted over every distinct modulus, a
  // search among the distinct classes each: at most every residue, when k allows it.
  if (classes.size() >= SATURATED) {
    size_t moduli = 0;
    for (size_t i = 0; i < sorted.size(); ++i)
      moduli += i == 0 || sorted[i].first != sorted[i - 1].first;
    // Exact: the distinct moduli divide the period, so there are at most 768 of them.
    work += static_cast<uint64_t>(period) * moduli * 16;
  }
  return work;
}

Coverage analyse_coverage(std::span<const ResidueClass> classes, u128 period, size_t holes,
                          const CoverageWanted& wanted) {
  // Exact: period <= SAFETY_LIMIT < 2^32.
  const auto p32 = static_cast<uint32_t>(period);
  const Family f = merge_copies(classes);
  const bool repeats = f.distinct.size() < classes.size();
  std::vector<uint16_t> marks(p32, 0);
  std::vector<uint64_t> hist;
  PictureData picture;
  if (repeats) {
    // Room for every multiplicity below the saturation point that can occur (at most k).
    hist.assign(std::min<size_t>(classes.size(), SATURATED - 1) + 1, 0);
    count_weighted(f, p32, marks, hist);
    if (wanted.picture) picture = count_picture(marks);  // the weighted multiplicities
    std::fill(marks.begin(), marks.end(), uint16_t{0});
  }
  const Blocks blocks(f, p32);
  Marked k = mark_period(f, blocks, p32, repeats, holes, std::move(marks), std::move(hist));

  Coverage c;
  if (wanted.picture) c.picture = repeats ? std::move(picture) : count_picture(k.marks);
  while (k.hist.size() > 1 && k.hist.back() == 0) k.hist.pop_back();
  c.multiplicity = std::move(k.hist);
  c.uncovered_count = c.multiplicity[0];
  c.first_holes = std::move(k.first_holes);
  if (c.uncovered_count > 0 && wanted.coverage) hole_figures(k, p32, holes, &c);
  if (wanted.classes) c.classes = class_figures(f, k.alone, classes.size());
  if (c.uncovered_count == 0 && wanted.subfamily) {
    c.complete = irredundant(f, blocks, p32, k.sole, wanted.work_limit, &c.irredundant);
  }
  return c;
}

}  // namespace amberlode

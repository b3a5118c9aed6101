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

namespace amberlode {

namespace {

constexpr uint16_t SATURATED = 0xFFFF;
constexpr size_t NONE = ~size_t{0};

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

// Adds the weighted multiplicity of every residue to `hist`, using `marks` (all zero) as
// scratch: a saturating pass, then a direct count for each saturated residue.
void count_weighted(const Family& f, uint32_t period, std::vector<uint16_t>& marks,
                    std::vector<uint64_t>& hist) {
  for (const Distinct& d : f.distinct) {
    const uint64_t w = d.weight;
    for (uint32_t r = d.residue; r < period; r += d.modulus) {
      const uint16_t m = marks[r];
      marks[r] = w >= uint64_t{SATURATED} - m ? SATURATED : static_cast<uint16_t>(m + w);
    }
  }
  std::map<uint64_t, uint64_t> large;
  for (uint32_t r = 0; r < period; ++r) {
    if (marks[r] != SATURATED) {
      ++hist[marks[r]];
      continue;
    }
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
uint32_t least_hole_period(const std::vector<uint16_t>& marks, uint32_t period) {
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
      bool invariant = true;
      for (uint32_t r = 0; r + t < d; ++r) {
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

}  // namespace

Coverage analyse_coverage(std::span<const ResidueClass> classes, u128 period, size_t holes) {
  // Exact: period <= SAFETY_LIMIT < 2^32.
  const auto p32 = static_cast<uint32_t>(period);
  const Family f = merge_copies(classes);
  Coverage c;
  std::vector<uint16_t> marks(p32, 0);

  const bool repeats = f.distinct.size() < classes.size();
  // Multiplicities up to the number of distinct moduli come from the distinct marks.
  std::vector<uint64_t> hist(f.moduli.size() + 1, 0);
  if (repeats) {
    // Room for every multiplicity below the saturation point that can occur (at most k).
    hist.assign(std::min<size_t>(classes.size(), SATURATED - 1) + 1, 0);
    count_weighted(f, p32, marks, hist);
    std::fill(marks.begin(), marks.end(), uint16_t{0});
  }
  for (const Distinct& d : f.distinct) {
    for (uint32_t r = d.residue; r < p32; r += d.modulus) ++marks[r];
  }
  if (!repeats) {
    for (uint32_t r = 0; r < p32; ++r) ++hist[marks[r]];
  }
  while (hist.size() > 1 && hist.back() == 0) hist.pop_back();
  c.multiplicity = std::move(hist);

  c.uncovered_count = c.multiplicity[0];
  for (uint32_t r = 0; r < p32 && c.first_holes.size() < holes; ++r) {
    if (marks[r] == 0) c.first_holes.push_back(r);
  }
  if (c.uncovered_count > 0) {
    const uint32_t d = least_hole_period(marks, p32);
    c.hole_period = d;
    c.hole_class_count = c.uncovered_count / (p32 / d);
    for (uint32_t r = 0; r < d && c.hole_classes.size() < holes; ++r) {
      if (marks[r] == 0) c.hole_classes.push_back(r);
    }
  }

  // What each distinct class covers alone. A class with copies covers nothing alone.
  struct Alone {
    uint64_t count = 0;
    uint32_t witness = 0;
    uint32_t spread = 0;  // gcd(period / n, the steps between its private residues)
  };
  std::vector<Alone> alone(f.distinct.size());
  for (size_t j = 0; j < f.distinct.size(); ++j) {
    const Distinct& d = f.distinct[j];
    if (d.weight != 1) continue;
    Alone& a = alone[j];
    a.spread = p32 / d.modulus;
    uint32_t step = 0;
    for (uint32_t r = d.residue; r < p32; r += d.modulus, ++step) {
      if (marks[r] != 1) continue;
      if (a.count == 0) {
        a.witness = r;
        step = 0;
      } else if (a.spread != 1 && step % a.spread != 0) {
        a.spread = std::gcd(a.spread, step);
      }
      ++a.count;
    }
  }

  // The first other distinct class that contains each distinct class: a (mod n) lies in
  // b (mod m) exactly when m divides n and a mod m = b.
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

  c.classes.resize(classes.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    const size_t j = f.of_class[i];
    const Distinct& d = f.distinct[j];
    ClassReport& r = c.classes[i];
    // Another copy of the same class contains it too: the first copy but this one.
    const size_t copy = i == d.first ? d.second : d.first;
    const size_t in = std::min(container[j], copy);
    r.contained_in = in == NONE ? 0 : in + 1;
    if (d.weight != 1 || alone[j].count == 0) continue;
    r.private_count = alone[j].count;
    r.has_witness = true;
    r.witness = alone[j].witness;
    r.shrink_residue = alone[j].witness;
    r.shrink_modulus = u128{d.modulus} * alone[j].spread;
    r.shrinkable = alone[j].spread > 1;
  }

  if (c.uncovered_count == 0) {
    // Dropping an inessential class leaves every essential class essential, so one pass
    // in file order drops what repeated checks would. `marks` counts the distinct classes
    // still there; a copy with another copy after it is always inessential.
    for (size_t i = 0; i < classes.size(); ++i) {
      const size_t j = f.of_class[i];
      const Distinct& d = f.distinct[j];
      if (i != d.last) continue;
      bool essential = d.weight == 1 && alone[j].count > 0;
      for (uint32_t r = d.residue; !essential && r < p32; r += d.modulus) {
        essential = marks[r] == 1;
      }
      if (essential) {
        c.irredundant.push_back(i + 1);
      } else {
        for (uint32_t r = d.residue; r < p32; r += d.modulus) --marks[r];
      }
    }
  }
  return c;
}

}  // namespace amberlode

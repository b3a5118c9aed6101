// The coverage analysis through the counting split; see analysis.h.
//
// Copies of a class are merged into one class with a weight. The figures then come from:
// the histogram and the smallest holes of the family; the hole period from whether each
// class shifted by L/p is covered (a translation leaves the uncovered set invariant exactly
// when it maps the covered set into itself); each class's own residues and witness from
// the family without it, restricted to it; the spread of those residues from counts of
// that restriction within a class modulo a prime power; the subfamily from one pass in
// file order that drops each class the others still there cover.
#include "verify/count/analysis.h"

#include <algorithm>
#include <numeric>

#include "base/factor.h"
#include "verify/count/restrict.h"
#include "verify/irredundant.h"

namespace amberlode {

namespace {

constexpr size_t NONE = ~size_t{0};
constexpr uint64_t RESTRICTION_WORK = 8;

struct Distinct {
  uint64_t modulus;
  uint64_t residue;
  size_t first;   // positions (from 0) of its first, second and last copy
  size_t second;  // NONE with one copy
  size_t last;
};

struct Merged {
  std::vector<Distinct> distinct;  // sorted by modulus and residue
  std::vector<WeightedClass> weighted;
  std::vector<size_t> of_class;
};

Merged merge_copies(std::span<const ResidueClass> classes) {
  std::vector<size_t> order(classes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const auto key = [&](size_t i) { return std::pair{classes[i].modulus, classes[i].residue}; };
  std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) { return key(i) < key(j); });
  Merged f;
  f.of_class.resize(classes.size());
  for (const size_t i : order) {
    // Exact: moduli divide the period, below 2^64.
    const auto n = static_cast<uint64_t>(classes[i].modulus);
    const auto a = static_cast<uint64_t>(classes[i].residue);
    if (f.distinct.empty() || f.distinct.back().modulus != n || f.distinct.back().residue != a) {
      f.distinct.push_back({n, a, i, NONE, i});
      f.weighted.push_back({n, a, 0});
    }
    Distinct& d = f.distinct.back();
    if (f.weighted.back().weight == 1) d.second = i;
    d.last = i;
    ++f.weighted.back().weight;
    f.of_class[i] = f.distinct.size() - 1;
  }
  return f;
}

// Whether residue r lies in some class.
bool covered(std::span<const WeightedClass> family, uint64_t r) {
  return std::any_of(family.begin(), family.end(),
                     [&](const WeightedClass& c) { return r % c.modulus == c.residue; });
}

class Analysis {
 public:
  Analysis(std::span<const ResidueClass> classes, uint64_t period, size_t holes, WorkBudget* budget)
      : classes_(classes),
        period_(period),
        holes_(holes),
        budget_(budget),
        f_(merge_copies(classes)),
        counter_(f_.weighted, period, budget) {}

  bool coverage(Coverage* c) {
    const std::optional<Histogram> h = counter_.histogram();
    if (!h) return false;
    c->multiplicity.assign(h->back().first + 1, 0);
    for (const auto& [m, count] : *h) c->multiplicity[m] = count;
    c->uncovered_count = c->multiplicity[0];
    if (c->uncovered_count == 0) return true;
    const std::optional<std::vector<uint64_t>> first =
        counter_.smallest_holes(std::min<uint64_t>(holes_, c->uncovered_count), period_);
    if (!first) return false;
    c->first_holes.assign(first->begin(), first->end());
    const std::optional<uint64_t> d =
        hole_period(c->uncovered_count, first->empty() ? NONE : first->front());
    if (!d) return false;
    c->hole_period = *d;
    c->hole_class_count = c->uncovered_count / (period_ / *d);
    // The smallest holes below d are among the first holes, with no second search: either
    // some first hole lies at d or beyond, and then every hole below d is a first hole, or
    // all of them lie below d and they are the smallest there.
    const size_t below = std::min<uint64_t>(holes_, c->hole_class_count);
    for (const uint64_t h : *first) {
      if (h >= *d || c->hole_classes.size() == below) break;
      c->hole_classes.push_back(h);
    }
    return true;
  }

  bool uncovered(Coverage* c) {
    const std::optional<uint64_t> u = counter_.uncovered();
    if (!u) return false;
    c->uncovered_count = *u;
    return true;
  }

  bool per_class(Coverage* c) {
    const std::optional<std::vector<uint64_t>> own = counter_.private_counts();
    if (!own) return false;
    const size_t m = f_.distinct.size();
    std::vector<ClassCoverage> alone(m);
    for (size_t j = 0; j < m; ++j) {
      if ((*own)[j] == 0) continue;
      if (!witness_and_spread(j, (*own)[j], &alone[j])) return false;
    }
    std::vector<size_t> container;
    if (!containers(&container)) return false;
    c->classes.resize(classes_.size());
    for (size_t i = 0; i < classes_.size(); ++i) {
      const size_t j = f_.of_class[i];
      const Distinct& d = f_.distinct[j];
      ClassCoverage& r = c->classes[i];
      // Another copy of the same class contains it too: the first copy but this one.
      const size_t copy = i == d.first ? d.second : d.first;
      const size_t in = std::min(container[j], copy);
      r = alone[j];
      r.contained_in = in == NONE ? 0 : in + 1;
    }
    return true;
  }

  // The irredundant subfamily (verify/irredundant.h), each class's fate told by counting
  // what the classes still there leave of it: the kept ones and those decided after it.
  bool subfamily(Coverage* c) {
    const size_t m = f_.distinct.size();
    // A class that holds a residue no other distinct class holds is kept from the start.
    std::vector<WeightedClass> once(f_.weighted);
    for (WeightedClass& w : once) w.weight = 1;
    Counter sole_count(once, period_, budget_);
    const std::optional<std::vector<uint64_t>> sole = sole_count.private_counts();
    if (!sole) return false;
    std::vector<uint8_t> is_sole(m);
    std::vector<size_t> last(m);
    for (size_t j = 0; j < m; ++j) {
      is_sole[j] = (*sole)[j] != 0;
      last[j] = f_.distinct[j].last;
    }
    std::vector<WeightedClass> alive;
    const auto first_kept = [&](const DecisionOrder& order, const std::vector<uint8_t>& kept,
                                size_t from) -> std::optional<size_t> {
      for (size_t r = from; r < m; ++r) {
        const size_t j = order.by_rank[r];
        if (kept[j]) continue;
        alive.clear();
        for (size_t e = 0; e < m; ++e) {
          if (e != j && (kept[e] || order.rank[e] > r)) {
            alive.push_back({f_.distinct[e].modulus, f_.distinct[e].residue, 1});
          }
        }
        if (!restriction()) return std::nullopt;
        const Distinct& d = f_.distinct[j];
        const std::vector<WeightedClass> within = restrict_to_class(alive, d.modulus, d.residue);
        Counter count(within, period_ / d.modulus, budget_);
        const std::optional<uint64_t> left = count.uncovered();
        if (!left) return std::nullopt;
        if (*left != 0) return r;
      }
      return m;
    };
    std::optional<std::vector<uint64_t>> kept = irredundant_subfamily(last, is_sole, first_kept);
    if (!kept) return false;
    c->irredundant = std::move(*kept);
    return true;
  }

 private:
  // The least d | L with the uncovered set invariant under +d: d starts at L and is
  // divided by each prime while every class shifted by d / p is still covered. `first`
  // is a hole (or NONE): a shift that moves it onto a covered residue is refused at once,
  // as is one that does not divide `uncovered` residues into whole periods.
  std::optional<uint64_t> hole_period(uint64_t uncovered, size_t first) {
    uint64_t d = period_;
    for (const PrimePower& pp : factor_u64(period_)) {
      while (d % pp.prime == 0) {
        const uint64_t t = d / pp.prime;
        // A t-periodic set holds a whole number of residues in each period t.
        bool invariant = uncovered % (period_ / t) == 0 &&
                         (first == NONE || !covered(f_.weighted, (first + t) % period_));
        for (size_t j = 0; invariant && j < f_.weighted.size(); ++j) {
          const WeightedClass& c = f_.weighted[j];
          if (!restriction()) return std::nullopt;
          const std::vector<WeightedClass> within =
              restrict_to_class(f_.weighted, c.modulus, (c.residue + t) % c.modulus);
          Counter count(within, period_ / c.modulus, budget_);
          const std::optional<uint64_t> left = count.uncovered();
          if (!left) return std::nullopt;
          invariant = *left == 0;
        }
        if (!invariant) break;
        d = t;
      }
    }
    return d;
  }

  // The smallest residue class j alone covers, and the least modulus g (a multiple of
  // n_j dividing L) with every such residue in one class modulo g.
  bool witness_and_spread(size_t j, uint64_t own, ClassCoverage* out) {
    const WeightedClass& c = f_.weighted[j];
    const uint64_t span = period_ / c.modulus;
    if (!restriction()) return false;
    const std::vector<WeightedClass> within =
        restrict_to_class(f_.weighted, c.modulus, c.residue, j);
    Counter count(within, span, budget_);
    const std::optional<std::vector<uint64_t>> least = count.smallest_holes(2, span);
    if (!least || least->empty()) return false;
    const uint64_t s = least->front();
    // The holes of `within` all lie in s (mod g) exactly when those in s (mod g) are as
    // many as all of them; g divides the step between the two smallest, and grows one
    // prime at a time. A single hole lies alone in its class modulo the whole span.
    uint64_t spread = span;
    if (own > 1) {
      spread = 1;
      for (const PrimePower& pp : factor_u64(std::gcd(span, (*least)[1] - s))) {
        for (unsigned e = 0; e < pp.exponent; ++e) {
          const uint64_t g = spread * pp.prime;
          if (!budget_->spend(RESTRICTION_WORK * (within.size() + 16))) return false;
          const std::vector<WeightedClass> inner = restrict_to_class(within, g, s % g);
          Counter in_class(inner, span / g, budget_);
          const std::optional<uint64_t> holes = in_class.uncovered();
          if (!holes) return false;
          if (*holes != own) break;
          spread = g;
        }
      }
    }
    out->private_count = own;
    out->has_witness = true;
    out->witness = u128{c.residue} + u128{c.modulus} * s;
    out->shrink_modulus = u128{c.modulus} * spread;
    out->shrink_residue = out->witness % out->shrink_modulus;  // canonical: below the modulus
    out->shrinkable = spread > 1;
    return true;
  }

  // The first other distinct class, by first copy, that contains each distinct class: a
  // (mod n) lies in b (mod m) exactly when m divides n and a mod m = b.
  bool containers(std::vector<size_t>* out) const {
    const size_t m = f_.distinct.size();
    // The distinct moduli, and where the classes of each begin in f_.distinct (sorted by
    // modulus and residue); starts has one more entry, the end.
    std::vector<uint64_t> moduli;
    std::vector<size_t> starts;
    for (size_t j = 0; j < m; ++j) {
      if (moduli.empty() || moduli.back() != f_.distinct[j].modulus) {
        moduli.push_back(f_.distinct[j].modulus);
        starts.push_back(j);
      }
    }
    starts.push_back(m);
    // Each distinct class looks for each distinct modulus up to its own.
    if (!budget_->spend(m * moduli.size())) return false;
    std::vector<size_t>& container = *out;
    container.assign(m, NONE);
    for (size_t j = 0; j < m; ++j) {
      const Distinct& d = f_.distinct[j];
      // In 32 bits where the moduli fit them: the division is several times cheaper.
      const bool narrow = d.modulus <= UINT32_MAX;
      for (size_t k = 0; k < moduli.size(); ++k) {
        const uint64_t n = moduli[k];
        if (n > d.modulus) break;
        if (narrow ? static_cast<uint32_t>(d.modulus) % static_cast<uint32_t>(n) != 0
                   : d.modulus % n != 0) {
          continue;
        }
        // Among the classes of modulus n only, by residue.
        const uint64_t b = d.residue % n;
        const auto end = f_.distinct.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]);
        const auto it = std::lower_bound(
            f_.distinct.begin() + static_cast<std::ptrdiff_t>(starts[k]), end, b,
            [](const Distinct& x, uint64_t residue) { return x.residue < residue; });
        if (it == end || it->residue != b) continue;
        const auto e = static_cast<size_t>(it - f_.distinct.begin());
        if (e != j) container[j] = std::min(container[j], it->first);
      }
    }
    return true;
  }

  // Spends the work of one restriction of the family and of the counter made for it: a
  // few divisions a class, counted as RESTRICTION_WORK units.
  bool restriction() { return budget_->spend(RESTRICTION_WORK * (f_.weighted.size() + 16)); }

  std::span<const ResidueClass> classes_;
  uint64_t period_;
  size_t holes_;
  WorkBudget* budget_;
  Merged f_;
  Counter counter_;
};

}  // namespace

std::optional<Coverage> count_coverage(std::span<const ResidueClass> classes, uint64_t period,
                                       size_t holes, const CoverageWanted& wanted,
                                       WorkBudget* budget) {
  Analysis a(classes, period, holes, budget);
  Coverage c;
  const bool subfamily = wanted.subfamily;
  if (wanted.coverage ? !a.coverage(&c) : subfamily && !a.uncovered(&c)) return std::nullopt;
  if (wanted.classes && !a.per_class(&c)) return std::nullopt;
  if (subfamily && c.uncovered_count == 0 && !a.subfamily(&c)) return std::nullopt;
  return c;
}

}  // namespace amberlode

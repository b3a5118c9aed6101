// The literal coverage; see literal_coverage.h.
#include "oracle/literal_coverage.h"

namespace amberlode::oracle {

namespace {

// Euclid's gcd, here so that the oracle shares no arithmetic with the checker.
u128 gcd_of(u128 a, u128 b) {
  while (b != 0) {
    const u128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

bool holds(const ResidueClass& c, u128 r) { return r % c.modulus == c.residue; }

// The classes that remain from `kept` (numbers from 1) by the rule as a person applies
// it: count, drop the first class that covers no residue alone, count again, repeat.
std::vector<uint64_t> by_repeated_checks(std::span<const ResidueClass> classes, uint32_t period) {
  std::vector<uint64_t> kept;
  for (size_t i = 0; i < classes.size(); ++i) kept.push_back(i + 1);
  for (;;) {
    std::vector<uint64_t> mult(period, 0);
    for (const uint64_t n : kept) {
      for (u128 r = classes[n - 1].residue; r < period; r += classes[n - 1].modulus) {
        ++mult[static_cast<size_t>(r)];
      }
    }
    size_t drop = kept.size();
    for (size_t j = 0; j < kept.size() && drop == kept.size(); ++j) {
      const ResidueClass& c = classes[kept[j] - 1];
      bool alone = false;
      for (u128 r = c.residue; r < period && !alone; r += c.modulus) {
        alone = mult[static_cast<size_t>(r)] == 1;
      }
      if (!alone) drop = j;
    }
    if (drop == kept.size()) return kept;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

}  // namespace

LiteralCoverage literal_coverage(std::span<const ResidueClass> classes, u128 period, size_t cap) {
  LiteralCoverage out;
  const auto p = static_cast<uint32_t>(period);
  std::vector<uint64_t> mult(p, 0);
  for (uint32_t r = 0; r < p; ++r) {
    for (const ResidueClass& c : classes) mult[r] += holds(c, r) ? 1 : 0;
  }
  for (uint32_t r = 0; r < p; ++r) {
    if (out.multiplicity.size() <= mult[r]) out.multiplicity.resize(mult[r] + 1, 0);
    ++out.multiplicity[mult[r]];
    if (mult[r] == 0 && out.first_holes.size() < cap) out.first_holes.push_back(r);
  }
  out.uncovered_count = out.multiplicity[0];

  if (out.uncovered_count > 0) {
    // The least divisor d of the period that maps the holes to holes.
    uint32_t d = 1;
    const auto invariant = [&](uint32_t shift) {
      for (uint32_t r = 0; r < p; ++r) {
        if ((mult[r] == 0) != (mult[(r + shift) % p] == 0)) return false;
      }
      return true;
    };
    while (p % d != 0 || !invariant(d)) ++d;
    out.hole_period = d;
    for (uint32_t r = 0; r < d; ++r) {
      if (mult[r] != 0) continue;
      ++out.hole_class_count;
      if (out.hole_classes.size() < cap) out.hole_classes.push_back(r);
    }
  }

  for (size_t i = 0; i < classes.size(); ++i) {
    const ResidueClass& k = classes[i];
    LiteralClass& got = out.classes.emplace_back();
    got.spread = period;
    for (u128 r = k.residue; r < period; r += k.modulus) {
      if (mult[static_cast<size_t>(r)] != 1) continue;
      if (got.private_count == 0) got.witness = r;
      got.spread = gcd_of(got.spread, r - got.witness);
      ++got.private_count;
    }
    if (got.private_count == 0) got.spread = 0;
    for (size_t j = 0; j < classes.size() && got.contained_in == 0; ++j) {
      if (j == i) continue;
      bool all = true;
      for (u128 r = k.residue; r < period && all; r += k.modulus) all = holds(classes[j], r);
      if (all) got.contained_in = j + 1;
    }
  }
  if (out.uncovered_count == 0) out.irredundant = by_repeated_checks(classes, p);
  return out;
}

}  // namespace amberlode::oracle

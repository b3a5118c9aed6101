// The restriction of a family to a class; see restrict.h.
#include "verify/count/restrict.h"

#include "base/arith.h"

namespace amberlode {

std::vector<WeightedClass> restrict_to_class(std::span<const WeightedClass> family, uint64_t n,
                                             uint64_t a, size_t skip) {
  std::vector<WeightedClass> out;
  out.reserve(family.size());
  for (size_t j = 0; j < family.size(); ++j) {
    if (j == skip) continue;
    const WeightedClass& c = family[j];
    // Exact: every value here is below the period, under 2^64.
    const auto g = static_cast<uint64_t>(gcd_u128(c.modulus, n));
    const uint64_t delta = (c.residue + c.modulus - a % c.modulus) % c.modulus;  // b - a mod m
    if (delta % g != 0) continue;
    const uint64_t m = c.modulus / g;
    const uint64_t s = m == 1 ? 0 : mul_mod(delta / g % m, inverse_mod(n / g % m, m), m);
    out.push_back({m, s, c.weight});
  }
  return out;
}

}  // namespace amberlode

// The restriction of a family to a class; see restrict.h.
#include "verify/count/restrict.h"

#include <numeric>

#include "base/arith.h"

namespace amberlode {

std::vector<WeightedClass> restrict_to_class(std::span<const WeightedClass> family, uint64_t n,
                                             uint64_t a, size_t skip) {
  std::vector<WeightedClass> out;
  out.reserve(family.size());
  // Classes of one modulus often come together: its gcd is kept, and its inverse once a
  // class of it meets a (mod n).
  uint64_t modulus = 0;
  uint64_t g = 1;
  uint64_t inverse = 0;
  bool has_inverse = false;
  for (size_t j = 0; j < family.size(); ++j) {
    if (j == skip) continue;
    const WeightedClass& c = family[j];
    // Every value here is below the period, under 2^64: the gcd is taken in 64 bits.
    if (c.modulus != modulus) {
      modulus = c.modulus;
      g = std::gcd(modulus, n);
      has_inverse = false;
    }
    const uint64_t delta = (c.residue + c.modulus - a % c.modulus) % c.modulus;  // b - a mod m
    if (delta % g != 0) continue;
    const uint64_t m = c.modulus / g;
    if (m == 1) {
      out.push_back({1, 0, c.weight});
      continue;
    }
    if (!has_inverse) {
      inverse = inverse_mod(n / g % m, m);
      has_inverse = true;
    }
    out.push_back({m, mul_mod(delta / g % m, inverse, m), c.weight});
  }
  return out;
}

}  // namespace amberlode

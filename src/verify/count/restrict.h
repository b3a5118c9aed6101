// A family restricted to one residue class: the residues r = a + n * s of a (mod n), as a
// family in s over Z/(L/n). A class b (mod m) meets a (mod n) exactly when a = b (mod g),
// g = gcd(m, n), and then holds the r with s = (b - a) / g * (n / g)^-1 (mod m / g). Every
// question of the report about one class (its own residues, whether a shift of it is
// covered, whether its own residues agree modulo a prime power) is a question about such
// a restricted family, which the counter answers along the split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/count/counter.h"

namespace amberlode {

inline constexpr size_t NO_CLASS = ~size_t{0};

// The classes of `family` (moduli dividing a period that n divides) restricted to a (mod n),
// a < n, leaving out family[skip] (NO_CLASS: none), in the order given. The restricted
// classes may repeat; their moduli divide L/n.
std::vector<WeightedClass> restrict_to_class(std::span<const WeightedClass> family, uint64_t n,
                                             uint64_t a, size_t skip = NO_CLASS);

}  // namespace amberlode

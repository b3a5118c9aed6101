// Classes that lie inside an earlier class of the family: a class j with n_i | n_j and
// a_j mod n_i = a_i for some earlier i has every residue covered at least twice, so it is
// never essential. Found on the divisor lattice, without a search over pairs.
#pragma once

#include <cstddef>
#include <span>

#include "verify/sweep/block/lattice.h"
#include "verify/sweep/class.h"

namespace amberlode {

// The file position of the first class inside an earlier class, or classes.size() if
// none is. `at[j]` is the lattice index of class j's modulus; only the divisors of each
// modulus are looked at.
size_t find_first_contained(std::span<const SweepClass> classes, const DivisorLattice& lattice,
                            std::span<const size_t> at);

}  // namespace amberlode

// The symmetries of Z/L that the exact search breaks before it branches.
//
// Every affine map x -> u*x + t of Z/L with u a unit maps a residue class a (mod n), for n
// dividing L, onto the class u*a + t (mod n) of the same modulus, and a family that covers
// Z/L onto one that covers it: the map is a bijection of Z/L that carries each class onto
// a class. So whenever some residues of the given moduli cover, so do their images, and
// the search may look only among images of a chosen normal form:
//
// - translation: classes of pairwise coprime moduli n_0, n_1, ... take residue 0 (by the
//   Chinese remainder theorem some t is -a_i modulo every n_i at once, and their product
//   divides L);
// - then multiplication by a unit u, which keeps those 0s at 0: for another class of modulus n_1
//   at residue a, with d = gcd(a, n_1), a/d is a unit modulo n_1/d; a unit v of Z/L with
//   v = (a/d)^-1 (mod n_1/d) exists (a unit of Z/m lifts to one of Z/L for every m | L) and
//   carries a to d (mod n_1). So the class of modulus n_1 takes a divisor of n_1 (0 standing
//   for n_1 itself).
//
// A refutation under these restrictions is a refutation of the whole problem, and a cover
// found under them is a cover. The proof file states both, and its checker verifies the
// second by exhibiting the unit for every residue modulo n_1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "search/exact/cover_state.h"

namespace amberlode::exact {

struct Symmetry {
  std::vector<size_t> translated;    // the classes fixed at residue 0
  std::optional<size_t> unit_class;  // the class restricted to the divisors of its modulus
};

// The classes chosen for a state with at least one class: the smallest modulus is fixed
// (it covers most), then each smallest modulus coprime to every one fixed so far; the
// restriction goes to the class left whose allowed residues shrink most, weighed by what
// the class covers.
Symmetry choose_symmetry(const CoverState& state);

// Places the translated classes at 0 and forbids the unit class every residue that is not a
// divisor of its modulus. The state is as constructed, all classes unused.
void apply_symmetry(CoverState& state, const Symmetry& symmetry);

}  // namespace amberlode::exact

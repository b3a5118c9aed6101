// The symmetries of Z/L that the exact search breaks: the affine maps x -> u*x + t with u
// a unit.
//
// Such a map is a bijection of Z/L that carries the class a (mod n), for n dividing L,
// onto the class u*a + t (mod n) of the same modulus; so it carries a family that covers
// onto one that covers, with the same moduli. On the classes whose moduli divide some
// M | L it acts through its reduction modulo M, and every affine map of Z/M is such a
// reduction (a unit of Z/M lifts to a unit of Z/L), so the group that matters there is
// the affine group of Z/M, of M * phi(M) elements.
//
// The search breaks it by orbits at the top of its tree, before any other branch. With
// H the maps that keep every class placed so far where it is (at first all of them), the
// next class of modulus n | M takes only one residue from each orbit of H on Z/n: any
// cover that agrees with the placements so far is carried by some map of H onto one
// that still agrees with them and puts that class on a listed residue. Induction down
// the placements: if some residues cover, some cover lies below one leaf of this top
// part, so a refutation of every leaf is a refutation of the whole problem, and a cover
// found below a leaf is a cover. The top part ends when H keeps every residue of every
// modulus (it is trivial on them), when no class is left whose modulus divides M, or at
// a bound leaf. The proof file lists every such node with its residues, and its checker
// recomputes H along the path and the orbits on Z/n.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace amberlode::exact {

// The affine maps of Z/M as (u, t), x -> u*x + t (mod M).
struct AffineMap {
  uint32_t unit;
  uint32_t shift;
};

// The largest group the search keeps in full: the maps that keep the first class, at
// most this many (32 MB), so that the period 9240 with least modulus 7 gets the whole
// group of Z/9240; the stabilisers below shrink fast, and their orbits cost little beside
// the tree.
inline constexpr uint64_t SYMMETRY_GROUP_LIMIT = uint64_t{1} << 22;

// The modulus M of the group the search breaks, for moduli dividing `period`, of which
// `least` is the smallest: the largest divisor M of the period that `least` divides with
// phi(M) * M / least at most SYMMETRY_GROUP_LIMIT; 0 when there is none.
uint32_t symmetry_modulus(uint32_t period, uint32_t least);

// The maps of Z/M that keep the class `a` (mod n) in place, n | M: those with
// u*a + t = a (mod n).
std::vector<AffineMap> stabiliser_of_class(uint32_t group_modulus, uint32_t n, uint32_t a);

// The maps of `maps` that keep the class a (mod n) in place.
std::vector<AffineMap> keeping(std::span<const AffineMap> maps, uint32_t n, uint32_t a);

// The least residue of every orbit of `maps` (a group) on Z/n, increasing.
std::vector<uint32_t> orbit_leaders(std::span<const AffineMap> maps, uint32_t n);

// Whether every map of `maps` fixes every residue of every modulus in `moduli`.
bool acts_trivially(std::span<const AffineMap> maps, std::span<const uint32_t> moduli);

}  // namespace amberlode::exact

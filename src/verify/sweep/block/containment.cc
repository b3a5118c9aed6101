// Classes inside earlier classes; see containment.h.
#include "verify/sweep/block/containment.h"

#include <cstdint>
#include <vector>

namespace amberlode {

size_t find_first_contained(std::span<const SweepClass> classes, const DivisorLattice& lattice,
                            std::span<const size_t> at) {
  constexpr uint32_t NO_CLASS = UINT32_MAX;
  // owner[d]: the class whose modulus sits at lattice index d (moduli are distinct).
  std::vector<uint32_t> owner(lattice.size(), NO_CLASS);
  for (const SweepClass& c : classes) owner[at[c.index]] = c.index;
  for (const SweepClass& c : classes) {
    bool contained = false;
    lattice.for_each_divisor(at[c.index], [&](size_t d) {
      const uint32_t i = owner[d];
      if (i != NO_CLASS && i != c.index && c.residue % classes[i].modulus == classes[i].residue) {
        contained = true;
      }
    });
    if (contained) return c.index;
  }
  return classes.size();
}

}  // namespace amberlode

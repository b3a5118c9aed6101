// A class as a node of the prime split holds it. The split owns its classes: a node is a
// list of these, copied from the family when the split is made, so nothing the caller
// changes afterwards reaches a node or an answer remembered for one. All values are below
// the period, which is below 2^64, so residues and moduli are held in 64 bits and every
// product is taken in 128.
#pragma once

#include <cstdint>

namespace amberlode {

// Modulus and residue projected onto the primes not yet split off, the class's position
// in the family, and which primes of the period still divide the modulus (bit i for the
// i-th smallest prime, whatever order the primes are split in; see primes.h).
struct SplitClass {
  uint64_t modulus;
  uint64_t residue;
  uint32_t index;
  uint16_t primes;
};

}  // namespace amberlode

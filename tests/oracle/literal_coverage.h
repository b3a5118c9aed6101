// The literal coverage of a family, the reference for the report's analysis: counted
// residue by residue over one period, with every definition taken as it is written. The
// multiplicities, the holes and their least period (every divisor tried), each class's
// private residues, witness, spread and container, and the subfamily left by checking,
// dropping the first inessential class and checking again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode::oracle {

struct LiteralClass {
  uint64_t private_count = 0;  // residues that this class alone covers
  u128 witness = 0;            // the smallest of them, when there is one
  u128 spread = 0;             // the gcd of the period and of their differences from it
  uint64_t contained_in = 0;   // the first other class holding all its residues, from 1
};

struct LiteralCoverage {
  std::vector<uint64_t> multiplicity;  // multiplicity[m]: residues in exactly m classes
  uint64_t uncovered_count = 0;
  std::vector<u128> first_holes;   // the smallest holes, up to the cap
  u128 hole_period = 1;            // the least d | L that maps holes to holes
  uint64_t hole_class_count = 0;   // holes below hole_period, with holes
  std::vector<u128> hole_classes;  // the smallest of them, up to the cap
  std::vector<LiteralClass> classes;
  // When nothing is uncovered, the classes kept (numbered from 1); empty otherwise.
  std::vector<uint64_t> irredundant;
};

// `classes` hold 1 <= n, a < n, every n dividing `period`; moduli may repeat. The period
// is small enough for a count per residue (it is held in 32 bits).
LiteralCoverage literal_coverage(std::span<const ResidueClass> classes, u128 period, size_t cap);

}  // namespace amberlode::oracle

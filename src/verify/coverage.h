// Coverage of a family over one period, counted exactly: how often each residue is
// covered, the holes and their least period, what each class alone covers, which class
// contains which, and the irredundant subfamily. One marking pass over the period (the sum
// of L/n over the classes), two when classes repeat, and at most 2 bytes per residue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode {

struct Coverage {
  uint64_t uncovered_count = 0;
  std::vector<u128> first_holes;       // the smallest uncovered residues, up to the cap
  u128 hole_period = 1;                // least d | L with the uncovered set invariant under +d
  uint64_t hole_class_count = 0;       // the uncovered set is this many classes modulo d
  std::vector<u128> hole_classes;      // their residues below d, smallest first, up to the cap
  std::vector<uint64_t> multiplicity;  // multiplicity[m]: residues covered exactly m times
  // Per class, in file order: private_count, has_witness, witness, contained_in and the
  // shrink fields (number, modulus and residue are left to the caller).
  std::vector<ClassReport> classes;
  // When nothing is uncovered: the classes (numbered from 1) that one pass in file order
  // keeps, dropping each class that is inessential among the classes still there.
  std::vector<uint64_t> irredundant;
};

// `classes` hold 1 <= n, a < n, every n dividing `period`; 1 <= `period` <= SAFETY_LIMIT.
// Classes may repeat and share moduli. Throws std::bad_alloc when memory runs out.
Coverage analyse_coverage(std::span<const ResidueClass> classes, u128 period, size_t holes);

}  // namespace amberlode

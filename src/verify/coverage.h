// Coverage of a family over one period, counted exactly: how often each residue is
// covered, the holes and their least period, what each class alone covers, which class
// contains which, and the irredundant subfamily. One marking pass over the period (the sum
// of L/n over the classes), two when classes repeat, and at most 2 bytes per residue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/picture.h"
#include "verify/residue_class.h"

namespace amberlode {

// What one class alone covers, and which class of the family contains it.
struct ClassCoverage {
  uint64_t private_count = 0;  // residues modulo L that this class alone covers
  bool has_witness = false;
  u128 witness = 0;  // the smallest of them
  // The first class in file order that contains this one, numbered from 1, or 0.
  uint64_t contained_in = 0;
  // The private residues all lie in shrink_residue (mod shrink_modulus), a multiple of
  // the class's modulus, with shrink_residue below it (the witness reduced); shrinkable when
  // it is a proper multiple. Both 0 without a witness.
  bool shrinkable = false;
  u128 shrink_residue = 0;
  u128 shrink_modulus = 0;
  bool operator==(const ClassCoverage&) const = default;
};

struct Coverage {
  uint64_t uncovered_count = 0;
  std::vector<u128> first_holes;       // the smallest uncovered residues, up to the cap
  u128 hole_period = 1;                // least d | L with the uncovered set invariant under +d
  uint64_t hole_class_count = 0;       // the uncovered set is this many classes modulo d
  std::vector<u128> hole_classes;      // their residues below d, smallest first, up to the cap
  std::vector<uint64_t> multiplicity;  // multiplicity[m]: residues covered exactly m times
  std::vector<ClassCoverage> classes;  // per class, in file order
  // When nothing is uncovered: the classes (numbered from 1) that one pass in file order
  // keeps, dropping each class that is inessential among the classes still there.
  std::vector<uint64_t> irredundant;
  PictureData picture;  // when asked for
  // False when the work limit ran out before every part wanted was filled.
  bool complete = true;
  bool operator==(const Coverage&) const = default;
};

// The parts of the analysis a caller wants; the irredundant subfamily needs the coverage
// counts, and is only formed for a family that covers.
struct CoverageWanted {
  bool coverage = true;   // uncovered count, holes, hole period and classes, multiplicities
  bool classes = true;    // per class: private count, witness, shrink, container
  bool subfamily = true;  // the irredundant subfamily
  bool picture = false;   // the picture's bins, counted from the marks
  // The marking work (about one unit per residue marked) that the subfamily's passes may
  // spend; past it the analysis stops with `complete` false.
  uint64_t work_limit = UINT64_MAX;
};

// `classes` hold 1 <= n, a < n, every n dividing `period`; 1 <= `period` <= SAFETY_LIMIT.
// Classes may repeat and share moduli. Throws std::bad_alloc when memory runs out.
Coverage analyse_coverage(std::span<const ResidueClass> classes, u128 period, size_t holes,
                          const CoverageWanted& wanted = {});

// The marking work of analyse_coverage before the subfamily's passes (which cost at most as
// much again each), in the units of CoverageWanted::work_limit.
uint64_t marking_work(std::span<const ResidueClass> classes, u128 period);

}  // namespace amberlode

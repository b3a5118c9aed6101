// The coverage of a family over a period too long to mark at once, counted by marking it
// in chunks of 2^15 residues: the reference for counts beyond 10^8. Multiplicities, the
// first holes, and per class its own residues, the first of them and the spread of the
// others after it.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode::oracle {

struct Chunked {
  std::vector<uint64_t> multiplicity;
  std::vector<u128> first_holes;  // the first 10
  std::vector<uint64_t> own;
  std::vector<uint64_t> witness;
  std::vector<uint64_t> spread;
};

// `classes` hold 1 <= n, a < n, every n dividing `period` (below 2^64), fewer than 2^16 of
// them.
Chunked mark_in_chunks(const std::vector<ResidueClass>& classes, uint64_t period);

}  // namespace amberlode::oracle

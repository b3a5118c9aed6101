// Witnesses of essential classes: for a class j of the family, a residue w below the
// period L that lies in class j and in no other class. They are found by splitting the
// family the way the proof does, but without reducing it (a class inside another class
// still counts, for it still covers the residues it shares), choosing one value t of each
// group (every value of a group sees the same projected family), and marking the small
// subproblems in two bitsets: a residue covered once there, carried back to Z/L by the
// Chinese remainder theorem along the path, is a residue of that class alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/factor.h"
#include "verify/certificate/node.h"

namespace amberlode {

struct WitnessSearch {
  enum class Status {
    found,       // every class asked for has its witness
    too_costly,  // the work budget ran out
    missing,     // some class asked for has no residue of its own
  };
  Status status = Status::found;
  std::vector<uint64_t> witnesses;  // for classes 0, 1, ..., in family order
  uint64_t work = 0;
};

// Witnesses of the first `count` classes of `family` (moduli dividing the period whose
// prime powers are `primes`, below 2^64). Deterministic: the same family gives the same
// witnesses.
WitnessSearch find_witnesses(std::span<const NodeClass> family, std::span<const PrimePower> primes,
                             size_t count, uint64_t work_budget);

// Whether `w` lies in class j of `family` and in no other of its classes.
bool is_witness(std::span<const NodeClass> family, size_t j, uint64_t w);

// Whether witnesses[j] is a witness of class j of `family` for every j, the family's
// period being `period`.
bool all_witnesses(std::span<const NodeClass> family, std::span<const uint64_t> witnesses,
                   uint64_t period);

}  // namespace amberlode

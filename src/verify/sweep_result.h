// What a residue sweep decides about an admitted family, and the reason text for it.
// Every sweep, fast or literal, returns this value so that they can be compared exactly.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "base/u128.h"
#include "verify/residue_class.h"

namespace amberlode {

struct SweepResult {
  enum class Kind {
    covers_minimally,  // every residue is covered and every class is essential
    uncovered,         // `residue` is the smallest residue modulo the period in no class
    not_essential,     // all covered; `class_index` (0-based) is the first inessential class
  };
  Kind kind = Kind::covers_minimally;
  u128 residue = 0;
  size_t class_index = 0;
  bool operator==(const SweepResult&) const = default;
};

// The FAIL reason for a result that is not `covers_minimally`.
std::string sweep_reason(const SweepResult& result, std::span<const ResidueClass> classes,
                         u128 period);

}  // namespace amberlode

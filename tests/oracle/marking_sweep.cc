// The marking sweep; see marking_sweep.h.
#include "oracle/marking_sweep.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace amberlode::oracle {

SweepResult marking_sweep(std::span<const ResidueClass> classes, u128 period) {
  const auto end = static_cast<uint64_t>(period);
  std::vector<uint8_t> count(end, 0);
  for (const ResidueClass& c : classes) {
    const auto n = static_cast<uint64_t>(c.modulus);
    for (auto r = static_cast<uint64_t>(c.residue); r < end; r += n) {
      count[r] = count[r] == 0 ? 1 : 2;
    }
  }
  for (uint64_t r = 0; r < end; ++r) {
    if (count[r] == 0) return {SweepResult::Kind::uncovered, r, 0};
  }
  for (size_t j = 0; j < classes.size(); ++j) {
    const auto n = static_cast<uint64_t>(classes[j].modulus);
    bool own = false;
    for (auto r = static_cast<uint64_t>(classes[j].residue); r < end && !own; r += n) {
      own = count[r] == 1;
    }
    if (!own) return {SweepResult::Kind::not_essential, 0, j};
  }
  return {};
}

}  // namespace amberlode::oracle

// The marking sweep; see marking_sweep.h.
#include "oracle/marking_sweep.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace amberlode::oracle {

SweepResult marking_sweep(std::span<const ResidueClass> classes, u128 period) {
  const auto end = static_cast<uint64_t>(period);
  std::vector<uint64_t> once(end / 64 + 1, 0);
  std::vector<uint64_t> twice(end / 64 + 1, 0);
  const auto bit_of = [](const std::vector<uint64_t>& bits, uint64_t r) {
    return (bits[r >> 6] >> (r & 63) & 1) != 0;
  };
  for (const ResidueClass& c : classes) {
    const auto n = static_cast<uint64_t>(c.modulus);
    for (auto r = static_cast<uint64_t>(c.residue); r < end; r += n) {
      const uint64_t bit = uint64_t{1} << (r & 63);
      twice[r >> 6] |= once[r >> 6] & bit;
      once[r >> 6] |= bit;
    }
  }
  for (uint64_t r = 0; r < end; ++r) {
    if (!bit_of(once, r)) return {SweepResult::Kind::uncovered, r, 0};
  }
  for (size_t j = 0; j < classes.size(); ++j) {
    const auto n = static_cast<uint64_t>(classes[j].modulus);
    bool own = false;
    for (auto r = static_cast<uint64_t>(classes[j].residue); r < end && !own; r += n) {
      own = !bit_of(twice, r);
    }
    if (!own) return {SweepResult::Kind::not_essential, 0, j};
  }
  return {};
}

}  // namespace amberlode::oracle

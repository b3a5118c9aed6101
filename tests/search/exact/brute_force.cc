// The brute-force reference: nested loops over every residue of every class.
#include "search/exact/brute_force.h"

#include <functional>

namespace amberlode::exact {

// Tries residues depth first, class by class, carrying the covered residues as a bit mask until
// one choice fills it, while the second function checks a given choice by marking flags.
std::optional<std::vector<uint32_t>> brute_force_cover(const std::vector<uint32_t>& moduli,
                                                       uint32_t period) {
  // Shifting a 64-bit word by 64 is undefined, so period 64 gets its full mask separately.
  uint64_t all = period == 64 ? ~uint64_t{0} : (uint64_t{1} << period) - 1;
  std::vector<uint32_t> residues(moduli.size(), 0);
  std::function<bool(size_t, uint64_t)> choose = [&](size_t j, uint64_t covered) {
    // Classes from j on may hold leftover residues here; they cannot uncover anything.
    if (covered == all) return true;
    if (j == moduli.size()) return false;
    for (uint32_t a = 0; a < moduli[j]; ++a) {
      uint64_t mask = 0;
      for (uint32_t x = a; x < period; x += moduli[j]) mask |= uint64_t{1} << x;
      residues[j] = a;
      if (choose(j + 1, covered | mask)) return true;
    }
    return false;
  };
  if (!choose(0, 0)) return std::nullopt;
  return residues;
}

bool literal_covers(const std::vector<uint32_t>& moduli, const std::vector<uint32_t>& residues,
                    const std::vector<bool>& chosen, uint32_t period) {
  std::vector<bool> covered(period, false);
  for (size_t j = 0; j < moduli.size(); ++j) {
    if (!chosen[j]) continue;
    // Starts at the residue itself, so it must be reduced: 5 modulo 3 would miss 2.
    for (uint32_t x = residues[j]; x < period; x += moduli[j]) covered[x] = true;
  }
  for (bool c : covered) {
    if (!c) return false;
  }
  return true;
}

}  // namespace amberlode::exact

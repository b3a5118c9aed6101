// The test-only reference of the exact search: every choice of a residue for every class,
// one after another, for periods of at most 64 (a residue set is one 64-bit word).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace amberlode::exact {

// Residues under which the classes of `moduli` cover Z/period, or nullopt when no choice
// does. Tries all prod(n_j) choices in the worst case: only for small problems.
std::optional<std::vector<uint32_t>> brute_force_cover(const std::vector<uint32_t>& moduli,
                                                       uint32_t period);

// Whether the classes (moduli[j], residues[j]) for j in `chosen` cover Z/period, by marking.
bool literal_covers(const std::vector<uint32_t>& moduli, const std::vector<uint32_t>& residues,
                    const std::vector<bool>& chosen, uint32_t period);

}  // namespace amberlode::exact

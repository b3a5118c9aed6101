// Greedy families, literally: residues chosen one modulus at a time against a mark for
// every residue below the period. The best residue for a modulus n is one whose class holds
// the most residues not yet covered; the greedy family gives each modulus in turn a best
// residue and marks what it covers. The plain reference that faster choices of the best
// residue (the benchmark's, a search's) are held to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode::oracle {

// The residues a < n whose classes hold the most residues that `covered` (one mark per
// residue below the period, n dividing it) leaves uncovered, increasing, without `banned`
// (a residue below n). Empty only when every residue is banned (n = 1).
std::vector<uint32_t> best_residues(const std::vector<uint8_t>& covered, uint32_t n,
                                    std::optional<uint32_t> banned = std::nullopt);

// Picks one of the best residues, given increasing and never empty; its index.
using TieBreak = std::function<size_t(std::span<const uint32_t> best)>;

// The greedy family on `moduli`, each dividing `period`: each modulus n in turn takes one
// of its best residues, never the one holding `hole` (hole mod n), by `tie` (the least by
// default), and a modulus left no residue by the hole (n = 1) is skipped.
std::vector<ResidueClass> greedy_family(std::span<const uint32_t> moduli, uint32_t period,
                                        std::optional<uint32_t> hole = std::nullopt,
                                        const TieBreak& tie = {});

}  // namespace amberlode::oracle

// Greedy completion: the classes start out of the family and are put back one at a time,
// in increasing order of modulus (ties by index), each at the residue that leaves the
// fewest residues uncovered given the classes already placed. Small moduli go first
// because a class of modulus n holds L/n residues: the big pieces are laid before the
// small ones fill the gaps.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

#include "search/local/board.h"
#include "search/local/random.h"

namespace amberlode::local {

// The order of completion: indices by increasing modulus, ties by index.
std::vector<size_t> greedy_order(const Board& state);

// Places every class of `order` (each made active) at its best residue, leaving the other
// classes as they are. Among residues that tie, the least (best_residue) without `random`,
// a uniform one with it. A class whose modulus is above GAINS_MODULUS_LIMIT goes to
// the residue of the first hole, which it then covers. When `stop` rises the completion
// ends where it is, the classes not yet placed left out of the family.
void greedy_complete(Board& state, std::span<const size_t> order, Random* random = nullptr,
                     const std::atomic<bool>* stop = nullptr);

}  // namespace amberlode::local

// The search for the smallest hole of a family known not to cover, over its split tree.
// A residue r is the pair of its residues modulo the prime powers split off so far and
// modulo the node's period, rebuilt by the Chinese remainder theorem: the values t of a
// group are tried in increasing order of the smallest residue they lead to, a subtree
// that cannot go below the best hole found so far is cut, and a group whose child has no
// hole is passed over once for all its values.
#pragma once

#include <cstdint>

#include "verify/sweep/split/tree.h"

namespace amberlode {

// The smallest hole of the whole family into *best (which starts at UINT64_MAX), spending
// from the tree's budget (SplitTree::start_search); covered once it is found, over when
// out of budget. The tree's family must have a hole.
NodeStatus search_least_hole(SplitTree& tree, uint64_t* best);

}  // namespace amberlode

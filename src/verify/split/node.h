// A node of the split tree: the classes of a subproblem as it holds them, and what a visit
// of a node comes to. All values are below the period, which is below 2^64, so residues
// and moduli are held in 64 bits and every product is taken in 128.
#pragma once

#include <cstdint>

namespace amberlode {

// One class as a subproblem holds it: modulus and residue projected onto the primes not
// yet split off, its file position, and which primes of the period still divide the
// modulus (bit i for prime i, smallest first).
struct SplitClass {
  uint64_t modulus;
  uint64_t residue;
  uint32_t index;
  uint16_t primes;
};

// covered: no hole (and in full mode every class's own residues here were looked for);
// hole: a residue of the subproblem lies in none of its classes; over: out of budget.
enum class NodeStatus { covered, hole, over };

}  // namespace amberlode

// The least subfamily that covers: given classes with their residues fixed, the fewest of
// them whose union is still all of Z/L, by an exact search over which classes to keep. It
// branches on the smallest residue x that the kept classes leave uncovered, over every
// class not barred that holds x; each class tried is barred from x's later branches (a
// least cover that keeps it lies in its own branch, so nothing is lost). A branch closes
// when even the largest classes still free, as many as the size to beat allows, are
// fewer residues than are left uncovered. The family's irredundant subfamily, found
// greedily first, is the size to beat from the start.
#pragma once

#include <amberlode/types.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace amberlode::minimize {

// Periods and class counts the search holds: a residue's cover count is 16 bits, exact
// because no more than MINIMIZE_CLASS_LIMIT classes can hold it, and the counts take two
// bytes a residue.
inline constexpr uint32_t MINIMIZE_PERIOD_LIMIT = uint32_t{1} << 24;
inline constexpr size_t MINIMIZE_CLASS_LIMIT = 65535;

struct LeastOptions {
  // Read every few hundred nodes: true stops the search with the best cover so far.
  const std::atomic<bool>* stop = nullptr;
  uint64_t node_limit = 0;  // 0 for none
};

struct LeastSubfamily {
  enum class Status {
    least,    // `keep` is a least covering subfamily
    none,     // the classes together do not cover: `uncovered` residues are left
    stopped,  // `keep` covers, but a smaller cover was not ruled out
  };
  Status status = Status::none;
  std::vector<size_t> keep;  // positions in the classes given, increasing
  uint64_t uncovered = 0;
  uint64_t nodes = 0;
};

// `classes` are distinct, each modulus at least 1 and dividing `period` (at most
// MINIMIZE_PERIOD_LIMIT), each residue below its modulus; at most MINIMIZE_CLASS_LIMIT.
LeastSubfamily least_subfamily(std::span<const ResidueClass> classes, uint32_t period,
                               const LeastOptions& options = {});

}  // namespace amberlode::minimize

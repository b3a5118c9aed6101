// A periodic coverage pattern: classes whose moduli all divide one common D, combined
// once into two bitsets over a stretch of D residues (covered at least once, covered at
// least twice by these classes) and then laid over every block of the sweep in one pass
// of word operations, instead of each class being swept residue by residue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/sweep/class.h"

namespace amberlode {

class PeriodicPattern {
 public:
  // Builds the pattern of `members`, residue classes modulo divisors of levels.back().
  // `levels` are increasing periods, each a divisor of the next; the pattern is built at
  // the first level and then widened level by level, each member added at the first level
  // that its modulus divides.
  PeriodicPattern(std::span<const SweepClass> members, std::span<const uint32_t> levels);

  // The length of the stored repetition: D itself, or the least multiple of D of at least
  // MIN_STORED_BITS for a short D, so that laying it over a block wraps rarely.
  static uint32_t stored_period_for(uint32_t period);
  // The bytes that the pattern of period `period` holds.
  static size_t bytes_for(uint32_t period);

  uint32_t stored_period() const { return stored_period_; }

  // Lays the pattern over words [0, words) of a block whose first residue sits at `offset`
  // (below stored_period()) in the pattern: with `fresh`, it sets the block's bitsets to the
  // pattern; otherwise it adds the pattern's coverage to theirs. With `twice` null only
  // the covered-at-least-once bitset is kept.
  void apply(uint32_t offset, uint64_t* once, uint64_t* twice, size_t words, bool fresh) const;

  // Whether `member`, one of the classes the pattern was built from, has a residue that no
  // other member covers. If not, every residue of it lies in another class of the family
  // too, and it can never be essential.
  bool has_own_residue(const SweepClass& member) const;

  static constexpr uint32_t MIN_STORED_BITS = 4096;

 private:
  uint32_t stored_period_;
  // Bits [0, stored_period_ + 128): bit i is the pattern at residue i mod D, so that a word
  // may be read from any offset below stored_period_ without a wrap.
  std::vector<uint64_t> once_;
  std::vector<uint64_t> twice_;
};

}  // namespace amberlode

// Marking over a stretch of residues [0, end): every class marks its residues there in two
// bitsets, covered at least once and covered at least twice. A modulus up to 64 marks a
// word at a time (the comb of bits 0, n, 2n, ... shifted to its first residue in the
// word), a larger one residue by residue. It serves the marking pass over the first
// residues of the period, which finds an early hole before anything else is made, and the
// bitset sweep that ends the split on a short period.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/residue_class.h"
#include "verify/sweep/bits.h"

namespace amberlode {

class StretchMarks {
 public:
  // Marks the residues below `end` of `classes` (each with `modulus` and `residue`, the
  // residue below the modulus, both below 2^64). Returns the work done: one unit per word
  // laid and per residue marked.
  template <class Class>
  uint64_t mark(std::span<const Class> classes, uint64_t end) {
    return mark_stretch<true>(classes, end);
  }
  // The same for coverage alone: first_hole and for_each_hole hold after it, has_own_residue
  // does not.
  template <class Class>
  uint64_t mark_coverage(std::span<const Class> classes, uint64_t end) {
    return mark_stretch<false>(classes, end);
  }
  // The smallest residue below the end in no class, or the end itself if there is none.
  uint64_t first_hole() const {
    for (size_t w = 0; w < once_.size(); ++w) {
      if (once_[w] != ~uint64_t{0})
        return 64 * w + static_cast<uint64_t>(std::countr_one(once_[w]));
    }
    return end_;
  }

  // Calls visit(s) for every residue s below the end in no class, smallest first.
  template <class Visit>
  void for_each_hole(Visit visit) const {
    for (size_t w = 0; w < once_.size(); ++w) {
      for (uint64_t x = ~once_[w]; x != 0; x &= x - 1) visit(64 * w + std::countr_zero(x));
    }
  }

  // Whether the class, one of those marked, alone covers one of its residues below the end.
  template <class Class>
  bool has_own_residue(const Class& c) const {
    const uint64_t n = static_cast<uint64_t>(c.modulus);
    const uint64_t a = static_cast<uint64_t>(c.residue);
    if (a >= end_) return false;
    if (n <= 64) {
      const uint64_t comb = sweep_bits::comb(static_cast<uint32_t>(n));
      const uint64_t step = 64 % n;
      uint64_t off = a;
      for (size_t w = 0; w < once_.size(); ++w) {
        if ((once_[w] & ~twice_[w] & (comb << off)) != 0) return true;
        off = off >= step ? off - step : off + n - step;
      }
      return false;
    }
    for (uint64_t r = a;;) {
      if (((once_[r >> 6] & ~twice_[r >> 6]) >> (r & 63) & 1) != 0) return true;
      if (end_ - r <= n) return false;
      r += n;
    }
  }

 private:
  template <bool kTwice, class Class>
  uint64_t mark_stretch(std::span<const Class> classes, uint64_t end) {
    end_ = end;
    const size_t words = (end + 63) / 64;
    once_.assign(words, 0);
    if constexpr (kTwice) twice_.assign(words, 0);
    uint64_t work = words;
    for (const Class& c : classes) {
      const uint64_t n = static_cast<uint64_t>(c.modulus);
      const uint64_t a = static_cast<uint64_t>(c.residue);
      if (a >= end) continue;
      if (n <= 64) {
        const uint64_t comb = sweep_bits::comb(static_cast<uint32_t>(n));
        const uint64_t step = 64 % n;
        uint64_t off = a;  // the class's first residue in word w, from 64w on
        for (size_t w = 0; w < words; ++w) {
          const uint64_t m = comb << off;
          if constexpr (kTwice) twice_[w] |= once_[w] & m;
          once_[w] |= m;
          off = off >= step ? off - step : off + n - step;
        }
        work += words;
      } else {
        // The loop stops before a step that would pass the end, so r + n never wraps.
        for (uint64_t r = a;;) {
          const uint64_t bit = uint64_t{1} << (r & 63);
          if constexpr (kTwice) twice_[r >> 6] |= once_[r >> 6] & bit;
          once_[r >> 6] |= bit;
          ++work;
          if (end - r <= n) break;
          r += n;
        }
      }
    }
    if (end % 64 != 0) {  // beyond the end: covered twice, never a hole, never single
      const uint64_t beyond = ~uint64_t{0} << (end % 64);
      once_[words - 1] |= beyond;
      if constexpr (kTwice) twice_[words - 1] |= beyond;
    }
    return work;
  }

  uint64_t end_ = 0;
  std::vector<uint64_t> once_;
  std::vector<uint64_t> twice_;
};

struct PrefixMarks {
  bool has_hole = false;
  uint64_t first_hole = 0;  // the smallest residue below `end` in no class, with has_hole
  // shown_essential[j]: class j alone covers some residue below `end`.
  std::vector<uint8_t> shown_essential;
};

// The marking pass over residues [0, end) of admitted classes with a period of at least
// `end`, which is below 2^64.
PrefixMarks mark_prefix(std::span<const ResidueClass> classes, uint64_t end);

}  // namespace amberlode

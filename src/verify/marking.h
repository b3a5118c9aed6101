// Marking over a stretch of residues [0, end): every class marks its residues there in two
// bitsets, covered at least once and covered at least twice. The classes of a modulus up
// to 64 are gathered by modulus and each modulus is laid a word at a time (its residues mod
// n repeated over two words, read at the phase of each word); a larger modulus marks
// residue by residue. It serves the marking pass over the first residues of the period,
// which finds an early hole before anything else is made, the bitset sweep that ends the
// split on a short period, and the witnesses of a certificate's direct proof.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/u128.h"
#include "verify/bits.h"
#include "verify/residue_class.h"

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

  // The smallest residue below the end that the class, one of those marked, alone covers;
  // the end when there is none.
  template <class Class>
  uint64_t first_own_residue(const Class& c) const {
    const uint64_t n = static_cast<uint64_t>(c.modulus);
    for (uint64_t r = static_cast<uint64_t>(c.residue); r < end_;) {
      if (((once_[r >> 6] & ~twice_[r >> 6]) >> (r & 63) & 1) != 0) return r;
      if (end_ - r <= n) break;
      r += n;
    }
    return end_;
  }

  // Whether the residue s, below the end, lies in exactly one of the classes marked.
  bool covered_once(uint64_t s) const {
    return ((once_[s >> 6] & ~twice_[s >> 6]) >> (s & 63) & 1) != 0;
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
  // The residue set `set` mod n (bit s for residue s), repeated over 128 bits: bits
  // [o, o + 64) of it are the set's residues in a word whose first residue is o mod n.
  static u128 repeated(uint64_t set, unsigned n) {
    u128 d = set;
    for (unsigned length = n; length < 128; length *= 2) d |= d << length;
    return d;
  }

  // Lays the residues of modulus n (1 to 64) in `once` (covered by one class of that
  // modulus or more) and `twice` (by two or more) over the first `words` words.
  template <bool kTwice>
  void lay_modulus(unsigned n, uint64_t once, uint64_t twice, size_t words) {
    const u128 once_bits = repeated(once, n);
    const unsigned step = 64 % n;
    unsigned phase = 0;  // the first residue of word w, mod n
    if (!kTwice || twice == 0) {
      for (size_t w = 0; w < words; ++w) {
        const uint64_t m = static_cast<uint64_t>(once_bits >> phase);
        if constexpr (kTwice) twice_[w] |= once_[w] & m;
        once_[w] |= m;
        phase = phase + step >= n ? phase + step - n : phase + step;
      }
      return;
    }
    const u128 twice_bits = repeated(twice, n);
    for (size_t w = 0; w < words; ++w) {
      const uint64_t m = static_cast<uint64_t>(once_bits >> phase);
      twice_[w] |= (once_[w] & m) | static_cast<uint64_t>(twice_bits >> phase);
      once_[w] |= m;
      phase = phase + step >= n ? phase + step - n : phase + step;
    }
  }

  template <bool kTwice, class Class>
  uint64_t mark_stretch(std::span<const Class> classes, uint64_t end) {
    end_ = end;
    const size_t words = (end + 63) / 64;
    once_.assign(words, 0);
    if constexpr (kTwice) twice_.assign(words, 0);
    uint64_t work = words;
    // Classes of a modulus n up to 64 are gathered by modulus first, as sets of residues
    // mod n (covered once, covered twice among them), and each modulus is then laid a word
    // at a time: a projected family often holds many classes of one small modulus.
    std::array<uint64_t, 65> small_once{};
    std::array<uint64_t, 65> small_twice{};
    uint64_t small_moduli = 0;  // bit n - 1 for each modulus n gathered
    for (const Class& c : classes) {
      const uint64_t n = static_cast<uint64_t>(c.modulus);
      const uint64_t a = static_cast<uint64_t>(c.residue);
      if (a >= end) continue;
      if (n <= 64) {
        const uint64_t bit = uint64_t{1} << a;
        small_twice[n] |= small_once[n] & bit;
        small_once[n] |= bit;
        small_moduli |= uint64_t{1} << (n - 1);
        continue;
      }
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
    for (; small_moduli != 0; small_moduli &= small_moduli - 1) {
      const unsigned n = static_cast<unsigned>(std::countr_zero(small_moduli)) + 1;
      lay_modulus<kTwice>(n, small_once[n], small_twice[n], words);
      work += words;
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

// The checker runs the marking pass first. A period up to MARKING_PERIOD is decided by it
// alone: its marks (two bitsets, 2 KiB) stay in the first-level cache, and marking them
// costs less than making anything else. A longer period has its first PREFIX_RESIDUES
// residues marked: enough to hold the holes of the families that are refused soonest,
// and few enough that the pass costs a small share of reading the classes.
inline constexpr uint64_t MARKING_PERIOD = 8192;
inline constexpr uint64_t PREFIX_RESIDUES = 2048;

}  // namespace amberlode

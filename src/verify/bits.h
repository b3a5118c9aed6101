// Word-level helpers for the bitsets of the fast residue sweep: bit i of a bitset is bit
// i % 64 of word i / 64, so residue r of a stretch is bit r - (first residue).
#pragma once

#include <cstdint>

namespace amberlode::sweep_bits {

// The 64 bits that start at bit `shift` (0..63) of the 128-bit value hi:lo.
inline uint64_t funnel(uint64_t lo, uint64_t hi, unsigned shift) {
  // A shift by 64 is undefined, so hi goes up by 1 and then by 63 - shift: 64 - shift in
  // all, and it drops out entirely (as it must) when shift is 0.
  return (lo >> shift) | ((hi << 1) << (63 - shift));
}

// The 64 bits that start at bit `bit`: bit j of the result is bit `bit + j` of `words`.
// Reads words[bit / 64] and words[bit / 64 + 1], so both must exist.
inline uint64_t read64(const uint64_t* words, uint64_t bit) {
  const uint64_t* w = words + (bit >> 6);
  return funnel(w[0], w[1], bit & 63);
}

// The bits of residues 0, n, 2n, ... in one word, for a modulus n from 1 to 64. Shifted
// up by s, it marks the residues of a class of modulus n in a word whose first one is s.
inline uint64_t comb(uint32_t modulus) {
  uint64_t c = 0;
  for (uint32_t b = 0; b < 64; b += modulus) c |= uint64_t{1} << b;
  return c;
}

// Makes bits [period, end) of `words` repeat bits [0, period): afterwards bit i is bit
// i % period for every i < end. Whole words are written, so bits up to the next multiple
// of 64 at or above `end` change too; `words` must hold at least end / 64 + 2 words.
void tile(uint64_t* words, uint64_t period, uint64_t end);

}  // namespace amberlode::sweep_bits

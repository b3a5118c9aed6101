// The essentiality test of the fast sweep: a class is essential as soon as one of its
// residues is covered by it alone, so once a block's coverage is complete each class not
// yet known essential looks for one of its residues among the block's residues covered
// exactly once, until it finds one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "verify/bits.h"
#include "verify/sweep/class.h"

namespace amberlode {

struct Probe {
  SweepClass probed;
  uint32_t first;  // the offset of the class's first residue in the block, below its modulus
};

// The offset of a class's first residue in the next stretch of `length` residues, from
// its offset `first` (below `modulus`) in the current one: (first - length) mod modulus.
inline uint32_t next_first(uint32_t first, uint32_t modulus, uint32_t length) {
  const uint32_t step = length % modulus;
  return first >= step ? first - step : first + modulus - step;
}

// Whether a residue at offset first, first + modulus, ... below `valid` is marked in
// `single`, the block's bitset of residues covered exactly once (words [0, words), clear
// at and beyond `valid`).
inline bool reaches_single(const uint64_t* single, size_t words, uint32_t valid, uint32_t modulus,
                           uint32_t first) {
  if (modulus > 64) {
    for (uint32_t p = first; p < valid; p += modulus) {
      if (((single[p >> 6] >> (p & 63)) & 1) != 0) return true;
    }
    return false;
  }
  // A modulus up to 64 lands in every word, so it is tested a word at a time: its
  // residues in a word form the comb of bits 0, n, 2n, ... shifted up to the offset of
  // its first residue there, which moves down by 64 mod n from one word to the next. The
  // combs repeat every n / gcd(n, 64) words; they are laid out once for a stretch of
  // whole repeats of at least 32 words, and the block is then tested in stretches of
  // that length with no dependence from one word to the next.
  const uint32_t repeat = modulus / std::gcd(modulus, uint32_t{64});     // 1..63
  const size_t stretch = size_t{repeat} * ((32 + repeat - 1) / repeat);  // 32..63 words
  std::array<uint64_t, 64> combs;
  const uint64_t comb = sweep_bits::comb(modulus);
  uint32_t shift = first;  // below modulus <= 64
  for (size_t i = 0; i < stretch; ++i) {
    combs[i] = comb << shift;
    shift = next_first(shift, modulus, 64);
  }
  for (size_t w = 0; w < words; w += stretch) {
    const size_t n = std::min(stretch, words - w);
    uint64_t hit = 0;
    for (size_t i = 0; i < n; ++i) hit |= single[w + i] & combs[i];
    if (hit != 0) return true;
  }
  return false;
}

}  // namespace amberlode

// Periodic extension of a bitset; see bits.h.
#include "verify/bits.h"

namespace amberlode::sweep_bits {

namespace {

bool test_bit(const uint64_t* words, uint64_t i) { return ((words[i >> 6] >> (i & 63)) & 1) != 0; }

void assign_bit(uint64_t* words, uint64_t i, bool value) {
  const uint64_t bit = uint64_t{1} << (i & 63);
  words[i >> 6] = value ? words[i >> 6] | bit : words[i >> 6] & ~bit;
}

}  // namespace

void tile(uint64_t* words, uint64_t period, uint64_t end) {
  if (end <= period) return;
  uint64_t p = period;
  if (p < 64) {
    // A period under one word first grows bit by bit to a multiple of itself that is at
    // least 64 (and below 128), so that below no word wraps more than once.
    const uint64_t grown = p * ((64 + p - 1) / p);
    for (uint64_t i = p; i < grown && i < end; ++i) assign_bit(words, i, test_bit(words, i - p));
    if (grown >= end) return;
    p = grown;
  }
  // Word w holds bits 64w.. 64w+63, which repeat bits from off = 64w % p on. The word that
  // holds bit p itself starts below p, where off = 64w maps its own low bits onto
  // themselves, so it too comes out right. Reads stay below bit p + 64 except for bits
  // that are masked off.
  for (uint64_t w = p >> 6; w * 64 < end; ++w) {
    const uint64_t off = (w * 64) % p;
    uint64_t v = read64(words, off);
    const uint64_t before_wrap = p - off;  // 1..p: bits left before the period restarts
    if (before_wrap < 64) {
      // The period restarts inside this word; its first bits follow, and since p >= 64
      // word 0 holds all that are needed.
      v = (v & ((uint64_t{1} << before_wrap) - 1)) | (words[0] << before_wrap);
    }
    words[w] = v;
  }
}

}  // namespace amberlode::sweep_bits

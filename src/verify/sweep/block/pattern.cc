// Building and laying periodic coverage patterns; see pattern.h.
#include "verify/sweep/block/pattern.h"

#include <algorithm>
#include <array>

#include "verify/bits.h"
#include "verify/sweep/block/probe.h"

namespace amberlode {

namespace {

// Words that hold bits [0, stored + 128) with the one extra word that read64 and tile may
// touch beyond them.
size_t words_for(uint32_t stored) { return (size_t{stored} + 128) / 64 + 2; }

}  // namespace

uint32_t PeriodicPattern::stored_period_for(uint32_t period) {
  if (period >= MIN_STORED_BITS) return period;
  return period * ((MIN_STORED_BITS + period - 1) / period);
}

size_t PeriodicPattern::bytes_for(uint32_t period) {
  return 2 * words_for(stored_period_for(period)) * sizeof(uint64_t);
}

PeriodicPattern::PeriodicPattern(std::span<const SweepClass> members,
                                 std::span<const uint32_t> levels)
    : stored_period_(stored_period_for(levels.back())) {
  const size_t words = words_for(stored_period_);
  once_.assign(words, 0);
  twice_.assign(words, 0);
  uint64_t* once = once_.data();
  uint64_t* twice = twice_.data();

  // Widening before adding keeps the single-residue work small: a member with modulus n
  // at level q costs q / n bit steps, and the members of small moduli join while q is
  // still small; the copies from level to level are whole-word operations. A member of
  // modulus up to 64 lands in every word and is added a word at a time instead.
  const auto add = [&](size_t w, uint64_t bits) {
    twice[w] |= once[w] & bits;
    once[w] |= bits;
  };
  uint32_t built = 1;  // the period of the pattern so far (1: the empty pattern)
  for (const uint32_t level : levels) {
    sweep_bits::tile(once, built, level);
    sweep_bits::tile(twice, built, level);
    // Comb bits past the level in its last word are rewritten by the next widening.
    const size_t level_words = (level + 63) / 64;
    for (const SweepClass& m : members) {
      if (level % m.modulus != 0 || built % m.modulus == 0) continue;
      if (m.modulus <= 64) {
        const uint64_t comb = sweep_bits::comb(m.modulus);
        uint32_t shift = m.residue;  // the member's first residue in word w
        for (size_t w = 0; w < level_words; ++w) {
          add(w, comb << shift);
          shift = next_first(shift, m.modulus, 64);
        }
      } else {
        for (uint32_t r = m.residue; r < level; r += m.modulus) {
          add(r >> 6, uint64_t{1} << (r & 63));
        }
      }
    }
    built = level;
  }
  sweep_bits::tile(once, built, uint64_t{stored_period_} + 128);
  sweep_bits::tile(twice, built, uint64_t{stored_period_} + 128);
}

void PeriodicPattern::apply(uint32_t offset, uint64_t* __restrict once, uint64_t* __restrict twice,
                            size_t words, bool fresh) const {
  size_t w = 0;
  while (w < words) {
    // The words that start before the end of the stored repetition; the last may reach
    // into the 128 bits past it, which repeat its start.
    const size_t run = std::min<size_t>(words - w, (stored_period_ - offset + 63) / 64);
    // One shift for the whole run: the offset moves by whole words within it.
    const unsigned shift = offset & 63;
    const uint64_t* __restrict po = once_.data() + (offset >> 6);
    const uint64_t* __restrict pt = twice_.data() + (offset >> 6);
    uint64_t* __restrict o = once + w;
    if (twice == nullptr) {
      if (fresh) {
        for (size_t i = 0; i < run; ++i) o[i] = sweep_bits::funnel(po[i], po[i + 1], shift);
      } else {
        for (size_t i = 0; i < run; ++i) o[i] |= sweep_bits::funnel(po[i], po[i + 1], shift);
      }
    } else {
      uint64_t* __restrict t = twice + w;
      if (fresh) {
        for (size_t i = 0; i < run; ++i) {
          o[i] = sweep_bits::funnel(po[i], po[i + 1], shift);
          t[i] = sweep_bits::funnel(pt[i], pt[i + 1], shift);
        }
      } else {
        for (size_t i = 0; i < run; ++i) {
          const uint64_t a = sweep_bits::funnel(po[i], po[i + 1], shift);
          const uint64_t b = sweep_bits::funnel(pt[i], pt[i + 1], shift);
          // Counts saturating at two: a residue is now covered twice if it was covered
          // twice before, or twice by the pattern, or once by each.
          t[i] |= (o[i] & a) | b;
          o[i] |= a;
        }
      }
    }
    w += run;
    offset += static_cast<uint32_t>(64 * run);
    if (offset >= stored_period_) offset -= stored_period_;
  }
}

bool PeriodicPattern::has_own_residue(const SweepClass& member) const {
  // The residues covered once within the pattern, 4096 at a time, searched as the sweep
  // searches a block (the stored period is a multiple of the member's modulus).
  constexpr size_t CHUNK_WORDS = 64;
  std::array<uint64_t, CHUNK_WORDS> single;
  uint32_t first = member.residue;  // offset of the member's first residue in the chunk
  for (uint32_t start = 0; start < stored_period_; start += 64 * CHUNK_WORDS) {
    const uint32_t valid = std::min<uint32_t>(64 * CHUNK_WORDS, stored_period_ - start);
    const size_t words = (valid + 63) / 64;
    for (size_t i = 0; i < words; ++i) single[i] = once_[start / 64 + i] & ~twice_[start / 64 + i];
    if (valid % 64 != 0) single[words - 1] &= (uint64_t{1} << (valid % 64)) - 1;
    if (reaches_single(single.data(), words, valid, member.modulus, first)) return true;
    first = next_first(first, member.modulus, 64 * CHUNK_WORDS);
  }
  return false;
}

}  // namespace amberlode

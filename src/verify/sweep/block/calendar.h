// The calendar of the classes that the sweep takes one residue at a time (those left out
// of every periodic pattern, mostly large moduli): each class waits in the bucket of the
// block of its next residue, so a block visits exactly the classes that reach into it
// and a modulus far above the block size costs nothing in the blocks between its hits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "verify/sweep/class.h"

namespace amberlode {

class HitCalendar {
 public:
  // `classes` have moduli dividing `period`; blocks are 2^block_shift residues long.
  HitCalendar(std::span<const SweepClass> classes, uint32_t period, unsigned block_shift);

  // Adds to the block bitsets the residues of block `block` (first residue `start`, `valid`
  // residues before the period ends) that lie in the calendar's classes, and reports each
  // class it visits as visited(class, offset of its first residue in the block). With
  // `twice` null only the covered-at-least-once bitset is kept.
  template <class Visited>
  void run_block(uint32_t block, uint32_t start, uint32_t valid, uint64_t* once, uint64_t* twice,
                 Visited visited) {
    uint32_t c = heads_[block];
    heads_[block] = NONE;
    while (c != NONE) {
      Entry& e = entries_[c];
      const uint32_t link = e.link;
      const uint32_t n = e.hit_class.modulus;
      // Exact in 32 bits: next < period <= SAFETY_LIMIT, and p stays below valid + n
      // <= 2 * SAFETY_LIMIT < 2^32.
      uint32_t p = e.next - start;
      visited(e.hit_class, p);
      if (twice == nullptr) {
        for (; p < valid; p += n) once[p >> 6] |= uint64_t{1} << (p & 63);
      } else {
        for (; p < valid; p += n) {
          const uint64_t bit = uint64_t{1} << (p & 63);
          twice[p >> 6] |= once[p >> 6] & bit;
          once[p >> 6] |= bit;
        }
      }
      e.next = start + p;
      if (e.next < period_) file(c, e.next >> block_shift_);
      c = link;
    }
  }

 private:
  static constexpr uint32_t NONE = UINT32_MAX;
  struct Entry {
    SweepClass hit_class;
    uint32_t next;  // the class's next residue not yet swept
    uint32_t link;  // the next class in the same bucket, or NONE
  };

  void file(uint32_t c, uint32_t bucket) {
    entries_[c].link = heads_[bucket];
    heads_[bucket] = c;
  }

  uint32_t period_;
  unsigned block_shift_;
  std::vector<uint32_t> heads_;  // per block, the first class waiting for it, or NONE
  std::vector<Entry> entries_;
};

}  // namespace amberlode

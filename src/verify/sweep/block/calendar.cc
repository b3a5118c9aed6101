// Filing the single-hit classes for their first blocks; see calendar.h.
#include "verify/sweep/block/calendar.h"

namespace amberlode {

HitCalendar::HitCalendar(std::span<const SweepClass> classes, uint32_t period, unsigned block_shift)
    : period_(period), block_shift_(block_shift) {
  const uint32_t blocks = static_cast<uint32_t>(((uint64_t{period} - 1) >> block_shift) + 1);
  heads_.assign(blocks, NONE);
  entries_.reserve(classes.size());
  for (const SweepClass& c : classes) {
    entries_.push_back({c, c.residue, NONE});
    file(static_cast<uint32_t>(entries_.size() - 1), c.residue >> block_shift);
  }
}

}  // namespace amberlode

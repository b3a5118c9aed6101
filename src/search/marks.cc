// Per-residue coverage counts; see marks.h.
#include "search/marks.h"

#include <algorithm>
#include <numeric>

namespace amberlode {

template <typename Count>
Marks<Count>::Marks(std::span<const StateClass> classes, uint64_t period)
    : cover_(period, Count{0}) {
  for (const StateClass& c : classes) {
    if (!c.active) continue;
    for (uint64_t r = c.residue; r < period; r += c.modulus) ++cover_[r];
  }
  uncovered_ = static_cast<uint64_t>(std::count(cover_.begin(), cover_.end(), Count{0}));
}

template <typename Count>
uint64_t Marks<Count>::count_times(uint64_t n, uint64_t a, Count times) const {
  uint64_t found = 0;
  const Count* cover = cover_.data();
  const uint64_t period = cover_.size();
  for (uint64_t r = a; r < period; r += n) found += cover[r] == times ? 1 : 0;
  return found;
}

template <typename Count>
int64_t Marks<Count>::delta(uint64_t n, uint64_t from, uint64_t to) const {
  if (from == to) return 0;
  // Each count is at most period / n <= 2^31 (n >= 2 when from != to): the difference is
  // exact in 64 signed bits.
  return static_cast<int64_t>(count_times(n, from, 1)) -
         static_cast<int64_t>(count_times(n, to, 0));
}

template <typename Count>
void Marks<Count>::add(uint64_t n, uint64_t a) {
  Count* cover = cover_.data();
  const uint64_t period = cover_.size();
  uint64_t filled = 0;
  for (uint64_t r = a; r < period; r += n) filled += cover[r]++ == 0 ? 1 : 0;
  uncovered_ -= filled;
}

template <typename Count>
void Marks<Count>::remove(uint64_t n, uint64_t a) {
  Count* cover = cover_.data();
  const uint64_t period = cover_.size();
  uint64_t opened = 0;
  for (uint64_t r = a; r < period; r += n) opened += --cover[r] == 0 ? 1 : 0;
  uncovered_ += opened;
}

template <typename Count>
void Marks<Count>::gains(uint64_t n, uint64_t own, std::span<uint64_t> out) const {
  // holes[j]: the uncovered residues r = j (mod n), without the class itself. Each is at
  // most period / n < 2^32, so 32 bits hold it; the rows of n counts let the compiler
  // vectorise the inner loop.
  std::vector<uint32_t> holes(n, 0);
  const Count* cover = cover_.data();
  const uint64_t period = cover_.size();
  for (uint64_t base = 0; base < period; base += n) {
    const Count* row = cover + base;
    for (uint64_t j = 0; j < n; ++j) holes[j] += row[j] == 0 ? 1 : 0;
  }
  // Where the class stands, the residues it alone covers are holes without it.
  if (own < n) holes[own] = static_cast<uint32_t>(count_times(n, own, 1));
  const uint64_t without = std::accumulate(holes.begin(), holes.end(), uint64_t{0});
  for (uint64_t j = 0; j < n; ++j) out[j] = without - holes[j];
}

template <typename Count>
std::vector<uint64_t> Marks<Count>::first_holes(size_t count) const {
  std::vector<uint64_t> holes;
  const uint64_t period = cover_.size();
  for (uint64_t r = 0; r < period && holes.size() < count; ++r) {
    if (cover_[r] == 0) holes.push_back(r);
  }
  return holes;
}

template class Marks<uint8_t>;
template class Marks<uint16_t>;
template class Marks<uint32_t>;

}  // namespace amberlode

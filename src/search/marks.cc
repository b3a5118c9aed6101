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

// Residues per row of the gains' counting: a short modulus is counted over rows of several
// of its periods, so that the inner loop stays long enough to vectorise.
constexpr uint64_t GAINS_ROW = 512;

template <typename Count>
void Marks<Count>::gains(uint64_t n, uint64_t own, std::span<uint64_t> out) const {
  const uint64_t period = cover_.size();
  const Count* cover = cover_.data();
  // Taking the class out opens exactly the residues it alone covers.
  const uint64_t without = uncovered_ + (own < n ? count_times(n, own, 1) : 0);
  // The holes of each residue j mod n without the class, then the count with the class on j.
  const auto finish = [&](auto holes_of) {
    for (uint64_t j = 0; j < n; ++j) out[j] = without - holes_of(j);
    // Where the class stands, the residues it alone covers are holes without it.
    if (own < n) out[own] = uncovered_;
  };
  if (n == period) {
    finish([&](uint64_t j) -> uint64_t { return cover[j] == 0 ? 1 : 0; });
    return;
  }
  if (n >= GAINS_ROW) {
    std::fill(out.begin(), out.end(), 0);
    for (uint64_t base = 0; base < period; base += n) {
      const Count* at = cover + base;
      for (uint64_t j = 0; j < n; ++j) out[j] += at[j] == 0 ? 1 : 0;
    }
    finish([&](uint64_t j) { return out[j]; });
    return;
  }
  // A short modulus is counted over rows of several of its periods, so that the inner loop
  // stays long enough to vectorise; the counts are at most the period, below 2^32.
  const uint64_t row = n * (GAINS_ROW / n);
  const uint64_t whole = period - period % row;
  std::vector<uint32_t> holes(row, 0);
  for (uint64_t base = 0; base < whole; base += row) {
    const Count* at = cover + base;
    for (uint64_t j = 0; j < row; ++j) holes[j] += at[j] == 0 ? 1 : 0;
  }
  // The rest is whole periods of n, since n divides both the period and the row.
  for (uint64_t base = whole; base < period; base += n) {
    const Count* at = cover + base;
    for (uint64_t j = 0; j < n; ++j) holes[j] += at[j] == 0 ? 1 : 0;
  }
  for (uint64_t j = n; j < row; ++j) holes[j % n] += holes[j];
  finish([&](uint64_t j) -> uint64_t { return holes[j]; });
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

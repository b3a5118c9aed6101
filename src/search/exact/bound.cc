// The cover bound of the exact search.
#include "search/exact/bound.h"

#include <algorithm>
#include <vector>

namespace amberlode::exact {

uint64_t capacity(const CoverState& state) {
  uint64_t total = 0;
  for (size_t j = 0; j < state.size(); ++j) {
    if (!state.used(j) && state.allowed_count(j) != 0) total += state.period() / state.modulus(j);
  }
  return total;
}

// One pass over Z/L lists the uncovered residues; each unused class then tallies them by
// its residue, so the sum costs L plus the uncovered count for each unused class.
uint64_t best_gains(const CoverState& state) {
  std::vector<uint32_t> holes;
  holes.reserve(state.uncovered());
  for (uint32_t x = 0; x < state.period(); ++x) {
    if (!state.covered(x)) holes.push_back(x);
  }
  std::vector<uint32_t> tally;
  uint64_t total = 0;
  for (size_t j = 0; j < state.size(); ++j) {
    if (state.used(j)) continue;
    uint32_t n = state.modulus(j);
    tally.assign(n, 0);
    for (uint32_t x : holes) ++tally[x % n];
    uint32_t best = 0;
    for (uint32_t a = 0; a < n; ++a) {
      if (state.allowed(j, a)) best = std::max(best, tally[a]);
    }
    total += best;
  }
  return total;
}

bool slices_fall_short(const CoverState& state, uint32_t prime) {
  uint32_t period = state.period();
  std::vector<uint64_t> need(prime, 0);
  for (uint32_t x = 0; x < period; ++x) need[x % prime] += state.covered(x) ? 0 : 1;
  uint64_t everywhere = 0;  // what the classes prime does not divide give each slice
  uint64_t own = 0;         // the most the others give, all together
  uint64_t own_classes = 0;
  for (size_t j = 0; j < state.size(); ++j) {
    if (state.used(j) || state.allowed_count(j) == 0) continue;
    uint32_t n = state.modulus(j);
    if (n % prime == 0) {
      own += period / n;
      ++own_classes;
    } else {
      everywhere += period / (uint64_t{n} * prime);
    }
  }
  uint64_t short_total = 0;
  uint64_t short_slices = 0;
  for (uint64_t u : need) {
    if (u > everywhere) {
      short_total += u - everywhere;
      ++short_slices;
    }
  }
  return short_total > own || short_slices > own_classes;
}

Closed cannot_cover(const CoverState& state, BoundStrength strength,
                    std::span<const uint32_t> primes) {
  if (capacity(state) < state.uncovered()) return {true, 0};
  if (strength == BoundStrength::capacity) return {};
  if (best_gains(state) < state.uncovered()) return {true, 0};
  if (strength == BoundStrength::gains) return {};
  for (uint32_t p : primes) {
    if (slices_fall_short(state, p)) return {true, p};
  }
  return {};
}

}  // namespace amberlode::exact

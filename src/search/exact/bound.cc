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

// The uncovered residues of every class a (mod n), for every modulus at once: the tally
// modulo n folds the tally modulo the smallest multiple of n among the moduli (or modulo
// L), largest modulus first, so the whole costs L plus, for each class, that multiple,
// instead of the uncovered count for each class. Tallies are at most L < 2^32.
uint64_t best_gains(const CoverState& state) {
  uint32_t period = state.period();
  std::span<const size_t> order = state.fold_order();
  thread_local std::vector<size_t> start;  // class j's tally begins at tally[start[j]]
  thread_local std::vector<uint32_t> tally;
  start.resize(state.size());
  size_t total_size = period;
  for (size_t j : order) {
    start[j] = total_size;
    total_size += state.modulus(j);
  }
  tally.resize(total_size);
  for (uint32_t x = 0; x < period; ++x) tally[x] = state.covered(x) ? 0 : 1;
  uint64_t total = 0;
  for (size_t j : order) {
    uint32_t n = state.modulus(j);
    size_t parent = state.fold_parent(j);
    bool whole = parent == CoverState::FOLD_FROM_PERIOD;
    uint32_t m = whole ? period : state.modulus(parent);
    const uint32_t* source = &tally[whole ? 0 : start[parent]];
    uint32_t* row = &tally[start[j]];
    std::copy(source, source + n, row);
    for (uint32_t base = n; base < m; base += n) {
      for (uint32_t a = 0; a < n; ++a) row[a] += source[base + a];
    }
    if (state.used(j)) continue;
    uint32_t best = 0;
    for (uint32_t a = 0; a < n; ++a) {
      if (row[a] > best && state.allowed(j, a)) best = row[a];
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

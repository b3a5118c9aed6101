// The symmetry reduction of the exact search (the argument is in the header).
#include "search/exact/symmetry.h"

#include <amberlode/types.h>

#include <algorithm>
#include <numeric>

namespace amberlode::exact {

namespace {

uint32_t divisor_count(uint32_t n) {
  uint32_t count = 0;
  for (uint32_t d = 1; uint64_t{d} * d <= n; ++d) {
    if (n % d == 0) count += uint64_t{d} * d == n ? 1 : 2;
  }
  return count;
}

}  // namespace

Symmetry choose_symmetry(const CoverState& state) {
  Symmetry symmetry;
  std::vector<size_t> order(state.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t i, size_t j) { return state.modulus(i) < state.modulus(j); });
  std::vector<bool> fixed(state.size(), false);
  for (size_t j : order) {
    bool coprime = true;
    for (size_t i : symmetry.translated)
      coprime = coprime && std::gcd(state.modulus(i), state.modulus(j)) == 1;
    if (coprime) {
      symmetry.translated.push_back(j);
      fixed[j] = true;
    }
  }
  // The share of residues removed, (n - d(n)) / n, times the share of Z/L the class
  // covers, 1 / n: compared as (n - d(n)) * m^2 against (m - d(m)) * n^2.
  for (size_t j = 0; j < state.size(); ++j) {
    if (fixed[j]) continue;
    // In 128 bits: each factor is below 2^26, the products below 2^78.
    u128 n = state.modulus(j);
    if (!symmetry.unit_class) {
      symmetry.unit_class = j;
      continue;
    }
    u128 m = state.modulus(*symmetry.unit_class);
    if ((n - divisor_count(static_cast<uint32_t>(n))) * m * m >
        (m - divisor_count(static_cast<uint32_t>(m))) * n * n) {
      symmetry.unit_class = j;
    }
  }
  return symmetry;
}

void apply_symmetry(CoverState& state, const Symmetry& symmetry) {
  for (size_t j : symmetry.translated) state.place(j, 0);
  if (!symmetry.unit_class) return;
  size_t j = *symmetry.unit_class;
  uint32_t n = state.modulus(j);
  for (uint32_t a = 1; a < n; ++a) {
    if (n % a != 0) state.forbid(j, a);
  }
}

}  // namespace amberlode::exact

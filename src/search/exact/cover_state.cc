// The exact search's state over Z/L: the counts behind every decision of the search.
#include "search/exact/cover_state.h"

#include <algorithm>

namespace amberlode::exact {

CoverState::CoverState(std::span<const uint32_t> moduli, uint32_t period)
    : moduli_(moduli.begin(), moduli.end()),
      period_(period),
      uncovered_(period),
      cover_(period, 0),
      candidates_(period, static_cast<uint16_t>(moduli.size())),
      used_(moduli.size(), 0),
      residue_(moduli.size(), 0),
      offset_(moduli.size(), 0),
      allowed_count_(moduli.begin(), moduli.end()) {
  size_t total = 0;
  for (size_t j = 0; j < moduli_.size(); ++j) {
    // Moduli 2, 3, 6 get offsets 0, 2, 5 and share 11 flags in allowed_.
    offset_[j] = total;
    total += moduli_[j];
  }
  allowed_.assign(total, 1);
  fold_order_.resize(moduli_.size());
  for (size_t j = 0; j < moduli_.size(); ++j) fold_order_[j] = j;
  std::stable_sort(fold_order_.begin(), fold_order_.end(),
                   [&](size_t i, size_t j) { return moduli_[i] > moduli_[j]; });
  // A class with no larger multiple among the moduli keeps this value. Any other parent stands
  // earlier in fold_order_, so best_gains has its tally ready when the class folds it. With moduli
  // 12, 6, 4, 2, class 2 folds 4, while 6 and 4 both fold 12.
  fold_parent_.assign(moduli_.size(), FOLD_FROM_PERIOD);
  for (size_t i = 0; i < fold_order_.size(); ++i) {
    size_t j = fold_order_[i];
    // Back from i the moduli grow: the first multiple met is the smallest.
    for (size_t h = i; h-- > 0;) {
      uint32_t m = moduli_[fold_order_[h]];
      if (m > moduli_[j] && m % moduli_[j] == 0) {
        fold_parent_[j] = fold_order_[h];
        break;
      }
    }
  }
}

uint32_t CoverState::gain(size_t j, uint32_t a) const {
  uint32_t n = moduli_[j];
  uint32_t gained = 0;
  for (uint32_t x = a; x < period_; x += n) gained += cover_[x] == 0 ? 1 : 0;
  return gained;
}

// Adds `step` (+1 or -1) to the candidate count of every residue that class j may take.
void CoverState::add_candidate(size_t j, int step) {
  uint32_t n = moduli_[j];
  const uint8_t* allowed = &allowed_[offset_[j]];
  // n divides the period, so the rows of n residues fill it exactly and row[a] stays in range.
  for (uint32_t base = 0; base < period_; base += n) {
    uint16_t* row = &candidates_[base];
    for (uint32_t a = 0; a < n; ++a) {
      row[a] = static_cast<uint16_t>(row[a] + step * allowed[a]);
    }
  }
}

void CoverState::place(size_t j, uint32_t a) {
  // A placed class is a candidate nowhere, so it leaves the count of every residue it was allowed,
  // not only those it now covers. Its allowed flags stay as they are, and unplace reads them to
  // add the same amounts back; they must not change while the class is placed.
  add_candidate(j, -1);
  used_[j] = 1;
  residue_[j] = a;
  for (uint32_t x = a; x < period_; x += moduli_[j]) {
    // Only the first class to hold a residue lowers the uncovered count; later ones just raise
    // cover_[x].
    if (cover_[x]++ == 0) --uncovered_;
  }
}

void CoverState::unplace(size_t j) {
  for (uint32_t x = residue_[j]; x < period_; x += moduli_[j]) {
    if (--cover_[x] == 0) ++uncovered_;
  }
  used_[j] = 0;
  add_candidate(j, +1);
}

// The class must be unused and a still allowed: a second forbid would lower both counts twice. The
// search forbids a residue once its subtree is refuted, so later siblings skip it, and allows it
// again before leaving the node.
void CoverState::forbid(size_t j, uint32_t a) {
  allowed_[offset_[j] + a] = 0;
  --allowed_count_[j];
  for (uint32_t x = a; x < period_; x += moduli_[j]) --candidates_[x];
}

void CoverState::allow(size_t j, uint32_t a) {
  allowed_[offset_[j] + a] = 1;
  ++allowed_count_[j];
  for (uint32_t x = a; x < period_; x += moduli_[j]) ++candidates_[x];
}

}  // namespace amberlode::exact

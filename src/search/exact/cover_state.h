// The state of the exact search over Z/L: for every residue modulo the period, how many
// placed classes hold it and how many unused classes could still cover it; for every
// class, whether it is placed, where, and which residues it may still take.
//
// Every count here is exact in 32 bits or less: the period is at most EXACT_PERIOD_LIMIT
// (< 2^32) and the classes number at most EXACT_CLASS_LIMIT (< 2^16), so a residue's
// count of placed or candidate classes fits 16 bits and an uncovered count fits 32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace amberlode::exact {

// The largest period the exact search holds: 4 bytes and a little more a residue.
inline constexpr uint64_t EXACT_PERIOD_LIMIT = uint64_t{1} << 26;
inline constexpr size_t EXACT_CLASS_LIMIT = 65535;

class CoverState {
 public:
  // `moduli` are distinct, each at least 2 and dividing `period`; the caller has checked
  // that the period is at most EXACT_PERIOD_LIMIT and the classes at most
  // EXACT_CLASS_LIMIT. Every class starts unused with every residue allowed.
  CoverState(std::span<const uint32_t> moduli, uint32_t period);

  size_t size() const { return moduli_.size(); }
  uint32_t period() const { return period_; }
  uint32_t modulus(size_t j) const { return moduli_[j]; }
  uint32_t uncovered() const { return uncovered_; }
  bool covered(uint32_t x) const { return cover_[x] != 0; }
  uint16_t cover_count(uint32_t x) const { return cover_[x]; }
  // The unused classes that may still take residue x mod n_j.
  uint16_t candidates(uint32_t x) const { return candidates_[x]; }

  bool used(size_t j) const { return used_[j] != 0; }
  uint32_t residue(size_t j) const { return residue_[j]; }
  bool allowed(size_t j, uint32_t a) const { return allowed_[offset_[j] + a] != 0; }
  uint32_t allowed_count(size_t j) const { return allowed_count_[j]; }
  // The uncovered residues that class j would cover at residue a.
  uint32_t gain(size_t j, uint32_t a) const;

  // The order in which the bound tallies the uncovered residues of every class, largest
  // modulus first, and for each class the one whose tally it folds: the class of the
  // smallest modulus above n_j that n_j divides, or FOLD_FROM_PERIOD for Z/L itself.
  static constexpr size_t FOLD_FROM_PERIOD = SIZE_MAX;
  std::span<const size_t> fold_order() const { return fold_order_; }
  size_t fold_parent(size_t j) const { return fold_parent_[j]; }

  // Places the unused class j at an allowed residue a, or takes it back off; unplace
  // undoes the last place of that class exactly.
  void place(size_t j, uint32_t a);
  void unplace(size_t j);
  // Takes residue a from the residues the unused class j may take, or gives it back.
  void forbid(size_t j, uint32_t a);
  void allow(size_t j, uint32_t a);

 private:
  void add_candidate(size_t j, int step);

  std::vector<uint32_t> moduli_;
  uint32_t period_;
  uint32_t uncovered_;
  std::vector<uint16_t> cover_;
  std::vector<uint16_t> candidates_;
  std::vector<uint8_t> used_;
  std::vector<uint32_t> residue_;
  std::vector<size_t> offset_;  // class j's allowed residues start at allowed_[offset_[j]]
  std::vector<uint8_t> allowed_;
  std::vector<uint32_t> allowed_count_;
  std::vector<size_t> fold_order_;
  std::vector<size_t> fold_parent_;
};

}  // namespace amberlode::exact

// Per-residue coverage counts: for every residue r modulo the period, how many active
// classes hold r. Moving, adding or taking out a class a (mod n) touches only its L/n
// residues, so every step of a search costs the size of one class and not the family's.
// The count type holds the number of classes the state was built with (each residue is
// covered at most once by each class), so it never wraps; one, two or four bytes a residue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace amberlode {

// One class of the search state: 1 <= modulus, residue < modulus, the modulus dividing the
// state's period.
struct StateClass {
  uint64_t modulus = 1;
  uint64_t residue = 0;
  bool active = true;
};

template <typename Count>
class Marks {
 public:
  // Marks the active classes over `period` residues (below 2^32: see the counts in gains).
  // Throws std::bad_alloc when memory runs out.
  Marks(std::span<const StateClass> classes, uint64_t period);

  uint64_t uncovered() const { return uncovered_; }
  uint64_t period() const { return cover_.size(); }
  static constexpr uint64_t bytes_per_residue() { return sizeof(Count); }

  // The residues r = a (mod n) covered exactly `times` times.
  uint64_t count_times(uint64_t n, uint64_t a, Count times) const;
  // The change in the uncovered count when a class at `from` (mod n), which is marked,
  // moves to `to`: the residues it alone held become holes, the holes of `to` are filled.
  int64_t delta(uint64_t n, uint64_t from, uint64_t to) const;
  void add(uint64_t n, uint64_t a);
  void remove(uint64_t n, uint64_t a);
  // out[r], for every r < n: the uncovered count with the class of modulus n standing at r,
  // and `own` its residue when it is marked now (n otherwise). `out` holds n values.
  // Throws std::bad_alloc when memory runs out.
  void gains(uint64_t n, uint64_t own, std::span<uint64_t> out) const;
  // The `count` smallest uncovered residues, increasing (fewer when there are fewer).
  std::vector<uint64_t> first_holes(size_t count) const;

 private:
  std::vector<Count> cover_;
  uint64_t uncovered_ = 0;
};

extern template class Marks<uint8_t>;
extern template class Marks<uint16_t>;
extern template class Marks<uint32_t>;

}  // namespace amberlode

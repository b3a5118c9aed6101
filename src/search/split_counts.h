// Coverage counts of the search state through the counting split, for periods whose
// residues do not fit in memory. Nothing is kept but the uncovered count of the current
// residues: with F the active family and i one of its classes, moving class i from a to
// a' changes the count by U(F - i on a) - U(F - i on a'), where U(G on a) counts the
// residues of a (mod n_i) that G leaves uncovered (the family G restricted to that class,
// counted over L / n_i). Each answer is a fresh count of the classes as they are now, on the
// split engine's own copy of them, so no count made before a move can answer after it.
// Every answer spends at most the work budget given and is nullopt past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "search/marks.h"

namespace amberlode {

class SplitCounts {
 public:
  // The uncovered count of the active classes over `period` (below 2^64), or nullopt when
  // it costs more than `work_budget`. Throws std::bad_alloc when memory runs out.
  static std::optional<SplitCounts> make(std::span<const StateClass> classes, uint64_t period,
                                         uint64_t work_budget);

  uint64_t uncovered() const { return uncovered_; }
  void set_uncovered(uint64_t value) { uncovered_ = value; }

  // U(F - skip on a (mod n)) for each a in `residues`: the residues of a (mod n) that the
  // active classes other than classes[skip] leave uncovered (skip >= classes.size(): none
  // left out). One split along the primes of n first serves them all, within one budget.
  std::optional<std::vector<uint64_t>> uncovered_on(std::span<const StateClass> classes,
                                                    size_t skip, uint64_t n,
                                                    std::span<const uint64_t> residues) const;
  // U(F - skip on r (mod n)) for every r < n, from one split along the primes of n first.
  std::optional<std::vector<uint64_t>> uncovered_by_residue(std::span<const StateClass> classes,
                                                            size_t skip, uint64_t n) const;
  // The `count` smallest uncovered residues of the active classes, increasing.
  std::optional<std::vector<uint64_t>> first_holes(std::span<const StateClass> classes,
                                                   size_t count) const;

 private:
  SplitCounts(uint64_t period, uint64_t work_budget, uint64_t uncovered)
      : period_(period), work_budget_(work_budget), uncovered_(uncovered) {}
  uint64_t period_;
  uint64_t work_budget_;
  uint64_t uncovered_;
};

}  // namespace amberlode

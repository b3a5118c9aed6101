// The search state's engine: the classes of a family with their current residues and
// activity, and the coverage counts that answer for them exactly, by one of two routes
// chosen once from the period. Up to MARKS_PERIOD_LIMIT every residue keeps the number of
// active classes that hold it (marks.h: a step costs the L/n residues of the class moved);
// above it nothing per residue is kept and each answer is counted along the prime split
// (split_counts.h). The engine assumes valid indices and residues; the caller checks them.
// Every operation leaves the state as it was when it returns nullopt or false (the work
// budget ran out) or throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "search/marks.h"
#include "search/split_counts.h"

namespace amberlode {

// The largest period kept per residue: 2^27 residues take 128 MiB at one byte each, and
// the 10^8 periods of the check stay on this route, where a step costs microseconds.
inline constexpr uint64_t MARKS_PERIOD_LIMIT = uint64_t{1} << 22;

class SearchEngine {
 public:
  enum class Route { marks, split };

  // `classes` hold 1 <= modulus, residue < modulus, every modulus dividing `period`
  // (below 2^64), fewer than 2^32 of them. The counts are kept per residue when the period
  // is at most `marks_limit` (at most MARKS_PERIOD_LIMIT; the tests lower it to hold the
  // two routes to each other). Nullopt when the first count through the split costs more
  // than `work_budget`; throws std::bad_alloc when memory runs out.
  static std::optional<SearchEngine> make(std::vector<StateClass> classes, uint64_t period,
                                          uint64_t work_budget,
                                          uint64_t marks_limit = MARKS_PERIOD_LIMIT);

  size_t size() const { return classes_.size(); }
  const StateClass& at(size_t i) const { return classes_[i]; }
  std::span<const StateClass> classes() const { return classes_; }
  uint64_t period() const { return period_; }
  Route route() const;
  // The memory the counts hold, in bytes.
  uint64_t count_bytes() const;

  uint64_t uncovered() const;
  // The change in uncovered() if class i moved to residue a (0 for an inactive class).
  std::optional<int64_t> delta(size_t i, uint64_t a) const;
  bool move(size_t i, uint64_t a);
  bool set_active(size_t i, bool active);
  // out[r], for every r below the modulus of class i: the uncovered count with class i
  // active at r.
  bool gains(size_t i, std::span<uint64_t> out) const;
  // The residues modulo the period that class i alone covers (0 when inactive).
  std::optional<uint64_t> private_count(size_t i) const;
  std::optional<std::vector<uint64_t>> first_holes(size_t count) const;

 private:
  using Counts = std::variant<Marks<uint8_t>, Marks<uint16_t>, Marks<uint32_t>, SplitCounts>;
  SearchEngine(std::vector<StateClass> classes, uint64_t period, Counts counts)
      : classes_(std::move(classes)), period_(period), counts_(std::move(counts)) {}

  // A call on the per-residue counts, whichever width they have.
  template <typename Call>
  auto on_marks(Call marks) const;
  template <typename Call>
  void on_marks_mut(Call marks);
  // Through the split: U(F - i on a (mod n_i)), the holes of that class without class i.
  std::optional<uint64_t> holes_without(size_t i, uint64_t a) const;

  std::vector<StateClass> classes_;
  uint64_t period_;
  Counts counts_;
};

}  // namespace amberlode

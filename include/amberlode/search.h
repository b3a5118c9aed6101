// The search state: a family whose moduli are fixed and whose residues change, with the
// counts a search step needs kept exact for the current residues.
#pragma once

// Below C++20 nothing here compiles: one clear error instead, however many of the
// library's headers are included.
#if __cplusplus < 202002L
#ifndef AMBERLODE_BELOW_CXX20
#define AMBERLODE_BELOW_CXX20
#error \
    "amberlode needs C++20 or later: compile with -std=c++20 (CMake's amberlode targets ask for it)"
#endif
#else

#include <amberlode/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace amberlode {

// The limits of a search state and of uncovered_count, those of a report (types.h): the
// largest common period accepted, and the work that one count through the prime split may
// spend, in the checker's units.
using SearchOptions = Limits;

// Up to this period the state keeps, for every residue modulo L, the number of active
// classes that hold it: 1 byte a residue for up to 255 classes, 2 for up to 65535, 4
// beyond (the 720720 residues of the 236 divisors from 5 of 720720: 704 KiB). Moving a
// class a (mod n) then costs its L/n residues. Above it the state keeps no memory per
// residue: every count is made along the prime split of the period within the work budget,
// with the memory of one count of the family while it runs.
inline constexpr u128 SEARCH_MARKS_PERIOD_LIMIT = u128{1} << 22;
// gains and best_residue answer for classes of modulus up to this (8 bytes a residue).
inline constexpr u128 SEARCH_GAINS_MODULUS_LIMIT = u128{1} << 22;

// The caller's slip or the caller's stop, never a verdict: every operation that throws it
// leaves the state as it was. `kind` says which.
class AMBERLODE_API SearchError : public std::runtime_error {
 public:
  enum class Kind {
    bad_index,    // a class index outside 0 .. size() - 1
    bad_residue,  // a residue outside 0 .. n_i - 1
    refused,      // the family cannot be held: a modulus of 0, an empty family, a period
                  // above the limit or that overflows, or gains of too large a modulus
    too_costly,   // a count through the prime split would spend more than the work budget
    cancelled,    // the options' Cancel hook stopped the call (types.h)
  };
  SearchError(Kind kind, const std::string& what);
  SearchError(const SearchError&) = default;
  SearchError& operator=(const SearchError&) = default;
  // Defined in the library, so that the type's information is the library's own.
  ~SearchError() override;
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// The classes are taken as a report takes them: in any order, moduli repeated or not
// increasing, a modulus of 1, a residue at or above its modulus (taken modulo it). Their
// period L, the least common multiple of every modulus given, stays fixed; all counts are
// of residues modulo L over the classes that are active (all of them at first). While every
// class is active they are the report's figures for the current residues; with fewer
// active, whose period L' divides L, they are the report's times L / L'.
//
// Indices count from 0 in the order given. Errors: SearchError as above, and std::bad_alloc
// when memory runs out, which also leaves the state as it was. An object is used by one
// thread at a time; copies are independent.
class AMBERLODE_API SearchState {
 public:
  // Throws SearchError (refused, or too_costly when the first count through the split
  // costs more than the budget) before anything is held.
  explicit SearchState(std::span<const ResidueClass> classes, const SearchOptions& options = {});
  SearchState(const SearchState& other);
  SearchState& operator=(const SearchState& other);
  SearchState(SearchState&& other) noexcept;
  SearchState& operator=(SearchState&& other) noexcept;
  ~SearchState();

  size_t size() const;
  u128 period() const;
  u128 modulus(size_t i) const;
  u128 residue(size_t i) const;
  bool active(size_t i) const;
  // Whether the counts are kept per residue (period up to SEARCH_MARKS_PERIOD_LIMIT), and
  // the bytes they take.
  bool per_residue() const;
  uint64_t count_bytes() const;

  // The residues modulo L in no active class.
  u128 uncovered() const;
  // The change in uncovered() if class i moved to residue a, without moving it (0 when the
  // class is inactive). Exact: a change is at most L / 2 < 2^63.
  int64_t delta(size_t i, u128 a) const;
  void move(size_t i, u128 a);
  // For every residue r modulo n_i, the uncovered count with class i active at r (whether
  // it is active now or not). Counts are below L < 2^64.
  std::vector<uint64_t> gains(size_t i) const;
  // The r of least gains(i)[r], the least such r among ties.
  u128 best_residue(size_t i) const;
  // Takes class i out of the family (false) or puts it back at its residue (true).
  void set_active(size_t i, bool active);
  // The residues class i alone covers (0 for an inactive class, and for a class with an
  // active copy).
  uint64_t private_count(size_t i) const;
  // The `count` smallest uncovered residues modulo L, increasing.
  std::vector<u128> first_holes(size_t count) const;
  // The check's verdict of the active classes in their order, with the largest modulus of
  // the family as the cutoff, under the state's limits.
  Verdict verdict() const;
  // The active classes in their order, at their current residues.
  std::vector<ResidueClass> active_classes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The residues modulo the period that no class covers, for classes taken as SearchState
// takes them. Throws SearchError (refused, too_costly) and std::bad_alloc.
AMBERLODE_API u128 uncovered_count(std::span<const ResidueClass> classes,
                                   const SearchOptions& options = {});

}  // namespace amberlode

#endif  // C++20

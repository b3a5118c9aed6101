// The board the local searches play on: the search state's engine (search/engine.h) over
// the moduli searched, with the operations a search step needs and nothing else. The
// engine keeps the coverage counts; the board only computes the period, keeps the
// indices the searches use, and turns a count the work budget cannot pay for into an
// exception, which ends the worker that met it.
#pragma once

#include <amberlode/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/engine.h"

namespace amberlode::local {

// gains() answers for classes of modulus up to this: 8 bytes a residue, 32 MiB at most.
inline constexpr uint64_t GAINS_MODULUS_LIMIT = uint64_t{1} << 22;

class BoardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BoardLimits {
  u128 period_limit = DEFAULT_PERIOD_LIMIT;
  uint64_t work_budget = DEFAULT_WORK_BUDGET;
};

// Every number fits 64 bits: the period, which every modulus and residue is below, is at
// most the period limit, itself below 2^64.
class Board {
 public:
  // The classes (moduli at least 1, residues below them, all active). Throws BoardError
  // when their period is above the limit or a first count is above the work budget.
  Board(std::span<const ResidueClass> classes, const BoardLimits& limits = {});

  size_t size() const { return engine_.size(); }
  uint64_t period() const { return engine_.period(); }
  uint64_t modulus(size_t i) const { return engine_.at(i).modulus; }
  uint64_t residue(size_t i) const { return engine_.at(i).residue; }
  bool active(size_t i) const { return engine_.at(i).active; }

  uint64_t uncovered() const { return engine_.uncovered(); }
  int64_t delta(size_t i, uint64_t a) const;
  void move(size_t i, uint64_t a);
  void set_active(size_t i, bool active);
  // The uncovered count with class i active at r, for every r below its modulus (at
  // most GAINS_MODULUS_LIMIT).
  std::vector<uint64_t> gains(size_t i) const;
  // The least r of least gains(i)[r].
  uint64_t best_residue(size_t i) const;
  uint64_t private_count(size_t i) const;
  std::vector<uint64_t> first_holes(size_t count) const;

 private:
  explicit Board(SearchEngine engine) : engine_(std::move(engine)) {}
  static SearchEngine make(std::span<const ResidueClass> classes, const BoardLimits& limits);

  SearchEngine engine_;
};

}  // namespace amberlode::local

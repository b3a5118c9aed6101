// The board of the local searches (board.h).
#include "search/local/board.h"

#include <algorithm>
#include <optional>

#include "base/arith.h"

namespace amberlode::local {

namespace {

[[noreturn]] void over_budget() {
  throw BoardError("a count through the prime split would spend more than the work budget");
}

// Unwraps an engine count, moving it out; an empty optional is the engine's sign that the work
// budget would not pay for it, and becomes a BoardError here.
template <typename T>
T paid(std::optional<T> value) {
  if (!value) over_budget();
  return *std::move(value);
}

}  // namespace

SearchEngine Board::make(std::span<const ResidueClass> classes, const BoardLimits& limits) {
  // Whatever limit the caller gives, the period is held to 64 bits, so the narrowing casts below
  // lose nothing.
  const u128 limit = std::min(limits.period_limit, u128{UINT64_MAX});
  u128 period = 1;
  std::vector<StateClass> held;
  held.reserve(classes.size());
  for (const ResidueClass& c : classes) {
    // The period grows one class at a time, 4 then 6 giving 4 then 12, and is tested at each step,
    // so a family that passes the limit is refused before the engine is built.
    const std::optional<u128> next = lcm_u128(period, c.modulus);
    if (c.modulus == 0 || !next || *next > limit) {
      throw BoardError("the period of the moduli is above the period limit " + to_decimal(limit));
    }
    period = *next;
    // Exact: below the period, itself below 2^64.
    held.push_back(
        {static_cast<uint64_t>(c.modulus), static_cast<uint64_t>(c.residue % c.modulus), true});
  }
  return paid(
      SearchEngine::make(std::move(held), static_cast<uint64_t>(period), limits.work_budget));
}

Board::Board(std::span<const ResidueClass> classes, const BoardLimits& limits)
    : engine_(make(classes, limits)) {}

int64_t Board::delta(size_t i, uint64_t a) const { return paid(engine_.delta(i, a)); }

void Board::move(size_t i, uint64_t a) {
  if (!engine_.move(i, a)) over_budget();
}

void Board::set_active(size_t i, bool active) {
  // A class already in the wanted state never reaches the engine, so asking again costs no work
  // and cannot throw; callers may reactivate a whole list without checking it.
  if (engine_.at(i).active != active && !engine_.set_active(i, active)) over_budget();
}

std::vector<uint64_t> Board::gains(size_t i) const {
  // Tested before the vector is allocated, since its size is the modulus itself.
  if (modulus(i) > GAINS_MODULUS_LIMIT) throw BoardError("gains of too large a modulus");
  std::vector<uint64_t> out(modulus(i));
  if (!engine_.gains(i, out)) over_budget();
  return out;
}

uint64_t Board::best_residue(size_t i) const {
  const std::vector<uint64_t> g = gains(i);
  // min_element returns the first of equal minima, which gives the least residue on a tie: gains
  // of 3, 1, 1 give residue 1.
  return static_cast<uint64_t>(std::min_element(g.begin(), g.end()) - g.begin());
}

uint64_t Board::private_count(size_t i) const { return paid(engine_.private_count(i)); }

std::vector<uint64_t> Board::first_holes(size_t count) const {
  return paid(engine_.first_holes(count));
}

}  // namespace amberlode::local

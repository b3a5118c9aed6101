// The public search state: the caller's classes checked and reduced once, the engine's
// counts behind them, and the caller's slips (bad indices, bad residues, families it cannot
// hold) turned into SearchError before the engine sees them.
#include <amberlode/amberlode.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/arith.h"
#include "base/cancel.h"
#include "search/engine.h"

namespace amberlode {

static_assert(SEARCH_MARKS_PERIOD_LIMIT == MARKS_PERIOD_LIMIT);

namespace {

using Kind = SearchError::Kind;

// The classes as the engine takes them, residues reduced, with their period; throws
// SearchError when the family cannot be held.
struct Family {
  std::vector<StateClass> classes;
  uint64_t period = 1;
  u128 cutoff = 0;  // the largest modulus
};

Family admit(std::span<const ResidueClass> given, const SearchOptions& options) {
  if (given.empty()) throw SearchError(Kind::refused, "an empty family has no class to move");
  // The engine numbers classes in 32 bits, as the counting split does.
  if (given.size() >= (size_t{1} << 32)) {
    throw SearchError(Kind::refused, "too many classes: " + std::to_string(given.size()));
  }
  const u128 limit = std::min(options.period_limit, u128{UINT64_MAX});
  Family f;
  f.classes.reserve(given.size());
  u128 period = 1;
  for (size_t i = 0; i < given.size(); ++i) {
    const ResidueClass& c = given[i];
    if (c.modulus == 0) {
      throw SearchError(Kind::refused, "class index " + std::to_string(i) + " has modulus 0");
    }
    const std::optional<u128> next = lcm_u128(period, c.modulus);
    if (!next) {
      throw SearchError(Kind::refused, "least common multiple overflows 128-bit exact arithmetic");
    }
    period = *next;
    if (period > limit) {
      throw SearchError(Kind::refused, "exact period " + to_decimal(period) +
                                           " exceeds the period limit " + to_decimal(limit));
    }
    f.cutoff = std::max(f.cutoff, c.modulus);
    // Exact: every modulus divides the period, which is below 2^64 here.
    f.classes.push_back(
        {static_cast<uint64_t>(c.modulus), static_cast<uint64_t>(c.residue % c.modulus), true});
  }
  f.period = static_cast<uint64_t>(period);
  return f;
}

[[noreturn]] void too_costly() {
  throw SearchError(Kind::too_costly,
                    "the count through the prime split would spend more than the work budget");
}

// A count that gave up: stopped by the caller's hook, or over the budget.
[[noreturn]] void gave_up(const CancelScope& scope) {
  if (scope.fired()) throw SearchError(Kind::cancelled, CANCELLED_REASON);
  too_costly();
}

// The value of a count that reads the state, unless the caller's hook stopped it.
template <typename T>
T unless_cancelled(const CancelScope& scope, std::optional<T> value) {
  if (!value || scope.fired()) gave_up(scope);
  return *std::move(value);
}

}  // namespace

SearchError::SearchError(Kind kind, const std::string& what)
    : std::runtime_error(what), kind_(kind) {}
SearchError::~SearchError() = default;

struct SearchState::Impl {
  SearchEngine engine;
  SearchOptions options;
  u128 cutoff;

  size_t index(size_t i) const {
    if (i >= engine.size()) {
      throw SearchError(Kind::bad_index, "class index " + std::to_string(i) + " is outside 0.." +
                                             std::to_string(engine.size() - 1));
    }
    return i;
  }
  // The residue as the engine takes it: below the modulus, so below 2^64.
  uint64_t residue(size_t i, u128 a) const {
    const uint64_t n = engine.at(i).modulus;
    if (a >= n) {
      throw SearchError(Kind::bad_residue, "residue " + to_decimal(a) + " is outside 0.." +
                                               std::to_string(n - 1) + " for class index " +
                                               std::to_string(i));
    }
    return static_cast<uint64_t>(a);
  }
};

SearchState::SearchState(std::span<const ResidueClass> classes, const SearchOptions& options) {
  Family f = admit(classes, options);
  const CancelScope scope(options.cancel);
  SearchEngine engine = unless_cancelled(
      scope, SearchEngine::make(std::move(f.classes), f.period, options.work_budget));
  impl_ = std::make_unique<Impl>(Impl{std::move(engine), options, f.cutoff});
}

SearchState::SearchState(const SearchState& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
SearchState& SearchState::operator=(const SearchState& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
SearchState::SearchState(SearchState&& other) noexcept = default;
SearchState& SearchState::operator=(SearchState&& other) noexcept = default;
SearchState::~SearchState() = default;

size_t SearchState::size() const { return impl_->engine.size(); }
u128 SearchState::period() const { return impl_->engine.period(); }
u128 SearchState::modulus(size_t i) const { return impl_->engine.at(impl_->index(i)).modulus; }
u128 SearchState::residue(size_t i) const { return impl_->engine.at(impl_->index(i)).residue; }
bool SearchState::active(size_t i) const { return impl_->engine.at(impl_->index(i)).active; }
bool SearchState::per_residue() const {
  return impl_->engine.route() == SearchEngine::Route::marks;
}
uint64_t SearchState::count_bytes() const { return impl_->engine.count_bytes(); }

u128 SearchState::uncovered() const { return impl_->engine.uncovered(); }

int64_t SearchState::delta(size_t i, u128 a) const {
  const size_t at = impl_->index(i);
  const uint64_t r = impl_->residue(at, a);
  const CancelScope scope(impl_->options.cancel);
  return unless_cancelled(scope, impl_->engine.delta(at, r));
}

void SearchState::move(size_t i, u128 a) {
  const size_t at = impl_->index(i);
  const uint64_t r = impl_->residue(at, a);
  // A move that went through stands, whatever the hook said meanwhile.
  const CancelScope scope(impl_->options.cancel);
  if (!impl_->engine.move(at, r)) gave_up(scope);
}

std::vector<uint64_t> SearchState::gains(size_t i) const {
  const size_t at = impl_->index(i);
  const uint64_t n = impl_->engine.at(at).modulus;
  if (n > SEARCH_GAINS_MODULUS_LIMIT) {
    throw SearchError(Kind::refused, "gains of class index " + std::to_string(at) + ": modulus " +
                                         std::to_string(n) + " is above " +
                                         to_decimal(SEARCH_GAINS_MODULUS_LIMIT));
  }
  std::vector<uint64_t> out(n);
  const CancelScope scope(impl_->options.cancel);
  if (!impl_->engine.gains(at, out) || scope.fired()) gave_up(scope);
  return out;
}

u128 SearchState::best_residue(size_t i) const {
  const std::vector<uint64_t> counts = gains(i);
  return static_cast<u128>(std::min_element(counts.begin(), counts.end()) - counts.begin());
}

void SearchState::set_active(size_t i, bool active) {
  const size_t at = impl_->index(i);
  const CancelScope scope(impl_->options.cancel);
  if (!impl_->engine.set_active(at, active)) gave_up(scope);
}

uint64_t SearchState::private_count(size_t i) const {
  const size_t at = impl_->index(i);
  const CancelScope scope(impl_->options.cancel);
  return unless_cancelled(scope, impl_->engine.private_count(at));
}

std::vector<u128> SearchState::first_holes(size_t count) const {
  const CancelScope scope(impl_->options.cancel);
  const std::vector<uint64_t> holes = unless_cancelled(scope, impl_->engine.first_holes(count));
  return {holes.begin(), holes.end()};
}

Verdict SearchState::verdict() const {
  const std::vector<ResidueClass> classes = active_classes();
  return check_classes(impl_->cutoff, classes, impl_->options);
}

std::vector<ResidueClass> SearchState::active_classes() const {
  std::vector<ResidueClass> out;
  for (const StateClass& c : impl_->engine.classes()) {
    if (c.active) out.push_back({c.modulus, c.residue});
  }
  return out;
}

u128 uncovered_count(std::span<const ResidueClass> classes, const SearchOptions& options) {
  const Family f = admit(classes, options);
  const CancelScope scope(options.cancel);
  std::optional<SplitCounts> counts = SplitCounts::make(f.classes, f.period, options.work_budget);
  if (scope.fired()) gave_up(scope);
  if (counts) return counts->uncovered();
  // Where the split does not pay, a period kept per residue is still counted exactly.
  if (f.period <= MARKS_PERIOD_LIMIT) return Marks<uint32_t>(f.classes, f.period).uncovered();
  too_costly();
}

}  // namespace amberlode

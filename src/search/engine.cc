// The search state's engine; see engine.h.
#include "search/engine.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace amberlode {

namespace {

// The narrowest count that holds the number of classes: no residue is covered more often.
template <typename Count>
bool holds(size_t classes) {
  return classes <= std::numeric_limits<Count>::max();
}

template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

}  // namespace

std::optional<SearchEngine> SearchEngine::make(std::vector<StateClass> classes, uint64_t period,
                                               uint64_t work_budget, uint64_t marks_limit) {
  if (period > std::min(marks_limit, MARKS_PERIOD_LIMIT)) {
    std::optional<SplitCounts> counts = SplitCounts::make(classes, period, work_budget);
    if (!counts) return std::nullopt;
    return SearchEngine(std::move(classes), period, *counts);
  }
  if (holds<uint8_t>(classes.size())) {
    Marks<uint8_t> marks(classes, period);
    return SearchEngine(std::move(classes), period, std::move(marks));
  }
  if (holds<uint16_t>(classes.size())) {
    Marks<uint16_t> marks(classes, period);
    return SearchEngine(std::move(classes), period, std::move(marks));
  }
  Marks<uint32_t> marks(classes, period);  // fewer than 2^32 classes
  return SearchEngine(std::move(classes), period, std::move(marks));
}

SearchEngine::Route SearchEngine::route() const {
  return std::holds_alternative<SplitCounts>(counts_) ? Route::split : Route::marks;
}

uint64_t SearchEngine::count_bytes() const {
  return std::visit(Overloaded{[](const SplitCounts&) -> uint64_t { return 0; },
                               [](const auto& marks) -> uint64_t {
                                 return marks.period() * marks.bytes_per_residue();
                               }},
                    counts_);
}

uint64_t SearchEngine::uncovered() const {
  return std::visit([](const auto& counts) { return counts.uncovered(); }, counts_);
}

// `marks(m)` on the per-residue counts, which the caller knows the state holds.
template <typename Call>
auto SearchEngine::on_marks(Call marks) const {
  return std::visit(Overloaded{[](const SplitCounts&) -> decltype(marks(std::get<0>(counts_))) {
                                 return {};  // never reached: the caller took the split route
                               },
                               [&](const auto& m) { return marks(m); }},
                    counts_);
}

template <typename Call>
void SearchEngine::on_marks_mut(Call marks) {
  std::visit(Overloaded{[](SplitCounts&) {}, [&](auto& m) { marks(m); }}, counts_);
}

std::optional<uint64_t> SearchEngine::holes_without(size_t i, uint64_t a) const {
  const uint64_t residue[] = {a};
  const std::optional<std::vector<uint64_t>> holes =
      std::get<SplitCounts>(counts_).uncovered_on(classes_, i, classes_[i].modulus, residue);
  if (!holes) return std::nullopt;
  return (*holes)[0];
}

std::optional<int64_t> SearchEngine::delta(size_t i, uint64_t a) const {
  const StateClass& c = classes_[i];
  if (!c.active || c.residue == a) return 0;
  if (const auto* split = std::get_if<SplitCounts>(&counts_)) {
    // The residues only class i covered open, the holes of a (mod n) close: both counted on
    // one split of the other classes along the primes of n.
    const uint64_t residues[] = {c.residue, a};
    const std::optional<std::vector<uint64_t>> holes =
        split->uncovered_on(classes_, i, c.modulus, residues);
    if (!holes) return std::nullopt;
    // Each is at most L / n <= 2^63 (n >= 2 as the residue changes).
    return static_cast<int64_t>((*holes)[0]) - static_cast<int64_t>((*holes)[1]);
  }
  return on_marks([&](const auto& m) -> int64_t { return m.delta(c.modulus, c.residue, a); });
}

bool SearchEngine::move(size_t i, uint64_t a) {
  StateClass& c = classes_[i];
  if (c.residue == a) return true;
  if (!c.active) {
    c.residue = a;
    return true;
  }
  if (auto* split = std::get_if<SplitCounts>(&counts_)) {
    const std::optional<int64_t> change = delta(i, a);
    if (!change) return false;
    split->set_uncovered(split->uncovered() + static_cast<uint64_t>(*change));
  } else {
    on_marks_mut([&](auto& m) {
      m.remove(c.modulus, c.residue);
      m.add(c.modulus, a);
    });
  }
  c.residue = a;
  return true;
}

bool SearchEngine::set_active(size_t i, bool active) {
  StateClass& c = classes_[i];
  if (c.active == active) return true;
  if (auto* split = std::get_if<SplitCounts>(&counts_)) {
    // The holes of its class without it close when it comes in and open when it goes.
    const std::optional<uint64_t> holes = holes_without(i, c.residue);
    if (!holes) return false;
    split->set_uncovered(active ? split->uncovered() - *holes : split->uncovered() + *holes);
  } else {
    on_marks_mut([&](auto& m) {
      if (active) {
        m.add(c.modulus, c.residue);
      } else {
        m.remove(c.modulus, c.residue);
      }
    });
  }
  c.active = active;
  return true;
}

bool SearchEngine::gains(size_t i, std::span<uint64_t> out) const {
  const StateClass& c = classes_[i];
  if (const auto* split = std::get_if<SplitCounts>(&counts_)) {
    // One split of the other classes along the primes of n gives the holes of every
    // residue class mod n; the family's holes with class i on r are all of them but r's.
    const std::optional<std::vector<uint64_t>> holes =
        split->uncovered_by_residue(classes_, i, c.modulus);
    if (!holes) return false;
    uint64_t without = 0;
    for (const uint64_t h : *holes) without += h;
    for (uint64_t r = 0; r < c.modulus; ++r) out[r] = without - (*holes)[r];
    return true;
  }
  on_marks([&](const auto& m) {
    m.gains(c.modulus, c.active ? c.residue : c.modulus, out);
    return true;
  });
  return true;
}

std::optional<uint64_t> SearchEngine::private_count(size_t i) const {
  const StateClass& c = classes_[i];
  if (!c.active) return 0;
  if (std::holds_alternative<SplitCounts>(counts_)) return holes_without(i, c.residue);
  return on_marks(
      [&](const auto& m) -> uint64_t { return m.count_times(c.modulus, c.residue, 1); });
}

std::optional<std::vector<uint64_t>> SearchEngine::first_holes(size_t count) const {
  if (const auto* split = std::get_if<SplitCounts>(&counts_)) {
    return split->first_holes(classes_, count);
  }
  return on_marks([&](const auto& m) { return m.first_holes(count); });
}

}  // namespace amberlode

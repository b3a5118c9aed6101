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

std::optional<int64_t> SearchEngine::delta(size_t i, uint64_t a) const {
  const StateClass& c = classes_[i];
  if (!c.active || c.residue == a) return 0;
  return std::visit(Overloaded{[&](const SplitCounts& split) -> std::optional<int64_t> {
                                 const std::optional<uint64_t> opened =
                                     split.uncovered_on(classes_, i, c.modulus, c.residue);
                                 if (!opened) return std::nullopt;
                                 const std::optional<uint64_t> filled =
                                     split.uncovered_on(classes_, i, c.modulus, a);
                                 if (!filled) return std::nullopt;
                                 // Each is at most L / n <= 2^63 (n >= 2 as the residue changes).
                                 return static_cast<int64_t>(*opened) -
                                        static_cast<int64_t>(*filled);
                               },
                               [&](const auto& marks) -> std::optional<int64_t> {
                                 return marks.delta(c.modulus, c.residue, a);
                               }},
                    counts_);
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
    std::visit(Overloaded{[](SplitCounts&) {},
                          [&](auto& marks) {
                            marks.remove(c.modulus, c.residue);
                            marks.add(c.modulus, a);
                          }},
               counts_);
  }
  c.residue = a;
  return true;
}

bool SearchEngine::set_active(size_t i, bool active) {
  StateClass& c = classes_[i];
  if (c.active == active) return true;
  if (auto* split = std::get_if<SplitCounts>(&counts_)) {
    const std::optional<uint64_t> holes = split->uncovered_on(classes_, i, c.modulus, c.residue);
    if (!holes) return false;
    split->set_uncovered(active ? split->uncovered() - *holes : split->uncovered() + *holes);
  } else {
    std::visit(Overloaded{[](SplitCounts&) {},
                          [&](auto& marks) {
                            if (active) {
                              marks.add(c.modulus, c.residue);
                            } else {
                              marks.remove(c.modulus, c.residue);
                            }
                          }},
               counts_);
  }
  c.active = active;
  return true;
}

bool SearchEngine::gains(size_t i, std::span<uint64_t> out) const {
  const StateClass& c = classes_[i];
  return std::visit(Overloaded{[&](const SplitCounts& split) {
                                 const std::optional<uint64_t> without =
                                     split.uncovered_on(classes_, i, 1, 0);
                                 if (!without) return false;
                                 for (uint64_t r = 0; r < c.modulus; ++r) {
                                   const std::optional<uint64_t> holes =
                                       split.uncovered_on(classes_, i, c.modulus, r);
                                   if (!holes) return false;
                                   out[r] = *without - *holes;
                                 }
                                 return true;
                               },
                               [&](const auto& marks) {
                                 marks.gains(c.modulus, c.active ? c.residue : c.modulus, out);
                                 return true;
                               }},
                    counts_);
}

std::optional<uint64_t> SearchEngine::private_count(size_t i) const {
  const StateClass& c = classes_[i];
  if (!c.active) return 0;
  return std::visit(Overloaded{[&](const SplitCounts& split) {
                                 return split.uncovered_on(classes_, i, c.modulus, c.residue);
                               },
                               [&](const auto& marks) -> std::optional<uint64_t> {
                                 return marks.count_times(c.modulus, c.residue, 1);
                               }},
                    counts_);
}

std::optional<std::vector<uint64_t>> SearchEngine::first_holes(size_t count) const {
  return std::visit(
      Overloaded{[&](const SplitCounts& split) { return split.first_holes(classes_, count); },
                 [&](const auto& marks) -> std::optional<std::vector<uint64_t>> {
                   return marks.first_holes(count);
                 }},
      counts_);
}

}  // namespace amberlode

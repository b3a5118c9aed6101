// The exact search for the least covering subfamily.
#include "search/minimize/least_subfamily.h"

#include <algorithm>
#include <numeric>

namespace amberlode::minimize {

namespace {

// A class narrowed to 32 bits: exact, as its modulus divides a period below 2^24.
struct Class {
  uint32_t modulus;
  uint32_t residue;
  uint32_t size;  // period / modulus
};

class Search {
 public:
  Search(std::span<const ResidueClass> classes, uint32_t period, const LeastOptions& options)
      : period_(period), options_(options), count_(period, 0), uncovered_(period) {
    for (const ResidueClass& c : classes) {
      const auto n = static_cast<uint32_t>(c.modulus);
      classes_.push_back({n, static_cast<uint32_t>(c.residue), period / n});
    }
    by_size_.resize(classes_.size());
    std::iota(by_size_.begin(), by_size_.end(), size_t{0});
    std::stable_sort(by_size_.begin(), by_size_.end(),
                     [&](size_t p, size_t q) { return classes_[p].size > classes_[q].size; });
    state_.assign(classes_.size(), FREE);
  }

  LeastSubfamily run() {
    LeastSubfamily result;
    for (size_t j = 0; j < classes_.size(); ++j) add(j);
    if (uncovered_ > 0) {
      result.uncovered = uncovered_;
      return result;
    }
    best_ = irredundant();
    for (size_t j = 0; j < classes_.size(); ++j) {
      if (state_[j] == KEPT) remove(j);
    }
    const bool whole = walk(0);
    result.status = whole ? LeastSubfamily::Status::least : LeastSubfamily::Status::stopped;
    result.keep = best_;
    result.nodes = nodes_;
    return result;
  }

 private:
  enum State : uint8_t { FREE, KEPT, BARRED };

  template <class F>
  void each_residue(size_t j, F f) {
    const Class& c = classes_[j];
    for (uint32_t x = c.residue; x < period_; x += c.modulus) f(x);
  }
  void add(size_t j) {
    state_[j] = KEPT;
    each_residue(j, [&](uint32_t x) { uncovered_ -= count_[x]++ == 0 ? 1 : 0; });
  }
  void remove(size_t j) {
    state_[j] = FREE;
    each_residue(j, [&](uint32_t x) { uncovered_ += --count_[x] == 0 ? 1 : 0; });
  }
  uint32_t gain(size_t j) {
    uint32_t g = 0;
    each_residue(j, [&](uint32_t x) { g += count_[x] == 0 ? 1 : 0; });
    return g;
  }

  // With every class kept: drops each class whose residues all stay covered, the largest
  // modulus first; returns the positions of the classes left.
  std::vector<size_t> irredundant() {
    std::vector<size_t> order(by_size_.begin(), by_size_.end());
    for (const size_t j : order) {
      bool spare = true;
      each_residue(j, [&](uint32_t x) { spare = spare && count_[x] >= 2; });
      if (spare) remove(j);
    }
    std::vector<size_t> keep;
    for (size_t j = 0; j < classes_.size(); ++j) {
      if (state_[j] == KEPT) keep.push_back(j);
    }
    return keep;
  }

  // Whether `more` classes beside the kept ones can still cover what is left: the largest
  // free classes, `more` of them, hold at least as many residues as are uncovered.
  bool may_cover(size_t more) const {
    uint64_t room = 0;
    for (size_t i = 0; i < by_size_.size() && more > 0; ++i) {
      if (state_[by_size_[i]] != FREE) continue;
      room += classes_[by_size_[i]].size;
      --more;
    }
    return room >= uncovered_;
  }

  bool stopped() {
    if (options_.node_limit != 0 && nodes_ >= options_.node_limit) return true;
    return nodes_ % 256 == 0 && options_.stop != nullptr &&
           options_.stop->load(std::memory_order_relaxed);
  }

  // Searches below the current node, whose residues below `from` are covered, for a cover
  // smaller than best_. False when it stopped before the end.
  bool walk(uint32_t from) {
    ++nodes_;
    if (stopped()) return false;
    if (uncovered_ == 0) {
      best_.clear();
      for (size_t j = 0; j < classes_.size(); ++j) {
        if (state_[j] == KEPT) best_.push_back(j);
      }
      return true;
    }
    // A smaller cover keeps at most best_.size() - 1 classes, `kept_` of them already.
    if (kept_ + 1 >= best_.size() || !may_cover(best_.size() - 1 - kept_)) return true;
    uint32_t x = from;
    while (count_[x] != 0) ++x;  // in range: some residue is uncovered
    std::vector<std::pair<uint32_t, size_t>> holders;
    for (size_t j = 0; j < classes_.size(); ++j) {
      if (state_[j] == FREE && x % classes_[j].modulus == classes_[j].residue) {
        holders.emplace_back(gain(j), j);
      }
    }
    // The class that covers most first: it leads to small covers soonest.
    std::stable_sort(holders.begin(), holders.end(),
                     [](const auto& p, const auto& q) { return p.first > q.first; });
    bool whole = true;
    for (const auto& [g, j] : holders) {
      add(j);
      ++kept_;
      whole = walk(x + 1);
      --kept_;
      remove(j);
      state_[j] = BARRED;
      if (!whole) break;
    }
    for (const auto& [g, j] : holders) state_[j] = FREE;
    return whole;
  }

  uint32_t period_;
  LeastOptions options_;
  std::vector<Class> classes_;
  std::vector<size_t> by_size_;  // the classes, largest first
  std::vector<uint16_t> count_;  // how many kept classes hold each residue
  std::vector<State> state_;
  uint64_t uncovered_;
  size_t kept_ = 0;
  std::vector<size_t> best_;
  uint64_t nodes_ = 0;
};

}  // namespace

LeastSubfamily least_subfamily(std::span<const ResidueClass> classes, uint32_t period,
                               const LeastOptions& options) {
  return Search(classes, period, options).run();
}

}  // namespace amberlode::minimize

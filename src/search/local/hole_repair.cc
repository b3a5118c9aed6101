// Repair by exact search over the holes (hole_repair.h).
#include "search/local/hole_repair.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace amberlode::local {

namespace {

// The search over the holes H of the frozen classes: hole h is uncovered while cover_[h]
// is 0. Numbers are 64-bit: the state's period is below 2^64.
class HoleSearch {
 public:
  HoleSearch(std::vector<uint64_t> holes, std::vector<uint64_t> moduli, const RepairOptions& o)
      : holes_(std::move(holes)),
        moduli_(std::move(moduli)),
        cover_(holes_.size(), 0),
        used_(moduli_.size(), false),
        residues_(moduli_.size(), 0),
        options_(o) {}

  bool run() { return descend(holes_.size()); }
  uint64_t nodes() const { return nodes_; }
  bool used(size_t j) const { return used_[j]; }
  uint64_t residue(size_t j) const { return residues_[j]; }

 private:
  // The most uncovered holes class j covers at any residue.
  uint64_t best_cover(size_t j) {
    counts_.clear();
    uint64_t best = 0;
    for (size_t h = 0; h < holes_.size(); ++h) {
      if (cover_[h] == 0) best = std::max(best, ++counts_[holes_[h] % moduli_[j]]);
    }
    return best;
  }

  // Covers (+1) or uncovers (-1) the holes of class j at its residue; the change in the
  // uncovered count.
  uint64_t mark(size_t j, int by) {
    uint64_t changed = 0;
    for (size_t h = 0; h < holes_.size(); ++h) {
      if (holes_[h] % moduli_[j] != residues_[j]) continue;
      if (by > 0 ? cover_[h]++ == 0 : --cover_[h] == 0) ++changed;
    }
    return changed;
  }

  bool descend(uint64_t left) {
    if (left == 0) return true;
    if (++nodes_ > options_.node_limit) return false;
    if (options_.stop != nullptr && (nodes_ & 255) == 0 &&
        options_.stop->load(std::memory_order_relaxed)) {
      return false;
    }
    std::vector<std::pair<uint64_t, size_t>> reach;  // (best cover, class), best first
    for (size_t j = 0; j < moduli_.size(); ++j) {
      if (!used_[j]) reach.push_back({best_cover(j), j});
    }
    uint64_t total = 0;
    for (const auto& r : reach) total += r.first;
    if (total < left) return false;  // the free classes cannot cover what remains
    size_t first = 0;
    while (cover_[first] != 0) ++first;
    // The classes that cover the most holes from the first hole are tried first.
    std::vector<std::pair<uint64_t, size_t>> tries;
    for (const auto& r : reach) {
      const size_t j = r.second;
      residues_[j] = holes_[first] % moduli_[j];
      used_[j] = true;
      tries.push_back({mark(j, +1), j});
      mark(j, -1);
      used_[j] = false;
    }
    std::stable_sort(tries.begin(), tries.end(),
                     [](const auto& p, const auto& q) { return p.first > q.first; });
    for (const auto& t : tries) {
      const size_t j = t.second;
      residues_[j] = holes_[first] % moduli_[j];
      used_[j] = true;
      const uint64_t covered = mark(j, +1);
      if (descend(left - covered)) return true;
      mark(j, -1);
      used_[j] = false;
      if (nodes_ > options_.node_limit) return false;
    }
    return false;
  }

  std::vector<uint64_t> holes_;
  std::vector<uint64_t> moduli_;
  std::vector<uint32_t> cover_;
  std::vector<bool> used_;
  std::vector<uint64_t> residues_;
  RepairOptions options_;
  uint64_t nodes_ = 0;
  std::unordered_map<uint64_t, uint64_t> counts_;
};

// The classes to free: those that could cover the most holes at one residue for the
// fewest residues of their own, that is the least private count less reach, each key
// scaled by a random factor between 1/2 and 3/2 so that attempts differ.
std::vector<size_t> pick_free(const Board& state, size_t count, size_t hole_limit, Random& random) {
  const std::vector<uint64_t> holes = state.first_holes(hole_limit);
  std::vector<std::pair<double, size_t>> keys;
  std::unordered_map<uint64_t, uint64_t> at;
  for (size_t i = 0; i < state.size(); ++i) {
    if (!state.active(i)) continue;
    at.clear();
    uint64_t reach = 0;
    for (const uint64_t h : holes) reach = std::max(reach, ++at[h % state.modulus(i)]);
    const double own = static_cast<double>(state.private_count(i));
    const double jitter = 0.5 + static_cast<double>(random.below(1024)) / 1024.0;
    keys.push_back({(own - static_cast<double>(reach)) * jitter, i});
  }
  std::sort(keys.begin(), keys.end());
  std::vector<size_t> chosen;
  for (size_t t = 0; t < keys.size() && t < count; ++t) chosen.push_back(keys[t].second);
  return chosen;
}

}  // namespace

RepairResult repair_holes(Board& state, const RepairOptions& options, Random& random) {
  RepairResult result;
  std::vector<size_t> free = pick_free(state, options.free_classes, options.hole_limit, random);
  std::vector<uint64_t> holes;
  // Fewer classes are freed until the holes they leave fit the search.
  while (!free.empty()) {
    for (const size_t i : free) state.set_active(i, false);
    holes = state.first_holes(options.hole_limit + 1);
    if (holes.size() <= options.hole_limit) break;
    for (const size_t i : free) state.set_active(i, true);
    free.resize(free.size() / 2);
  }
  if (free.empty()) return result;
  std::vector<uint64_t> moduli;
  moduli.reserve(free.size());
  for (const size_t i : free) moduli.push_back(static_cast<uint64_t>(state.modulus(i)));
  HoleSearch search(std::move(holes), std::move(moduli), options);
  result.covered = search.run();
  result.nodes = search.nodes();
  for (size_t t = 0; t < free.size(); ++t) {
    if (result.covered && search.used(t)) state.move(free[t], search.residue(t));
    state.set_active(free[t], true);
  }
  result.covered = result.covered && state.uncovered() == 0;
  return result;
}

}  // namespace amberlode::local

// The depth-first walk of the exact search, its split into parts, and the cover it ends on.
#include "search/exact/exact_search.h"

#include <algorithm>
#include <numeric>

#include "base/arith.h"
#include "base/factor.h"
#include "search/exact/symmetry.h"

namespace amberlode::exact {

ProblemError make_problem(std::span<const u128> moduli, ExactProblem& problem) {
  if (moduli.empty()) return ProblemError::empty;
  if (moduli.size() > EXACT_CLASS_LIMIT) return ProblemError::too_many;
  std::vector<u128> sorted(moduli.begin(), moduli.end());
  std::sort(sorted.begin(), sorted.end());
  if (sorted.front() < 2) return ProblemError::too_small;
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    return ProblemError::repeated;
  }
  u128 period = 1;
  for (u128 n : moduli) {
    auto next = lcm_u128(period, n);
    if (!next || *next > EXACT_PERIOD_LIMIT) return ProblemError::period_too_large;
    period = *next;
  }
  // Below EXACT_PERIOD_LIMIT < 2^32: the period and every modulus fit 32 bits.
  problem.period = static_cast<uint32_t>(period);
  problem.moduli.clear();
  for (u128 n : moduli) problem.moduli.push_back(static_cast<uint32_t>(n));
  return ProblemError::none;
}

namespace {

enum class Outcome { found, refuted, stopped };

class Walk {
 public:
  Walk(const ExactProblem& problem, const ExactOptions& options, Tracer& tracer)
      : state_(problem.moduli, problem.period), options_(options), tracer_(tracer) {
    for (const PrimePower& power : factor_u64(problem.period)) {
      primes_.push_back(static_cast<uint32_t>(power.prime));
    }
  }

  CoverState& state() { return state_; }
  ExactResult& result() { return result_; }

  // Breaks the symmetries of the affine maps of Z/`modulus` at the top of the tree: the
  // classes whose moduli divide it, smallest first, are placed by orbits (symmetry.h).
  void break_symmetry(uint32_t modulus) {
    group_modulus_ = modulus;
    for (size_t j = 0; j < state_.size(); ++j) {
      if (modulus % state_.modulus(j) == 0) top_classes_.push_back(j);
    }
    std::stable_sort(top_classes_.begin(), top_classes_.end(),
                     [&](size_t i, size_t j) { return state_.modulus(i) < state_.modulus(j); });
    for (size_t j : top_classes_) top_moduli_.push_back(state_.modulus(j));
  }

  // Walks the tree below the current state. `maps` keep the classes placed in the top part
  // (null for the whole group at the root), and `next` indexes the top class to place;
  // with `top` false the node is below the top part. While counting, the walk goes down
  // to `count_depth_` only, counting its nodes, silent to the tracer.
  Outcome visit(uint32_t depth, bool top, const std::vector<AffineMap>* maps, size_t next) {
    ++result_.nodes;
    if (state_.uncovered() < result_.best_uncovered) keep_best();
    if (state_.uncovered() == 0) return Outcome::found;
    if (stopping()) return Outcome::stopped;
    if (counting_) {
      if (depth == count_depth_) {
        ++counted_;
        return Outcome::refuted;
      }
    } else if (options_.parts > 1 && depth == result_.split_depth) {
      if (unit_++ % options_.parts != options_.part) {
        tracer_.skipped();
        return Outcome::refuted;
      }
    }
    if (Closed closed = cannot_cover(state_, options_.bound, primes_); closed.closed) {
      ++result_.bound_leaves;
      if (!counting_) tracer_.bound(closed.prime);
      return Outcome::refuted;
    }
    if (top && next < top_classes_.size()) return visit_top(depth, maps, next);
    return visit_branch(depth);
  }

 private:
  // A node of the top part: the next top class on one residue of each orbit.
  Outcome visit_top(uint32_t depth, const std::vector<AffineMap>* maps, size_t next) {
    size_t j = top_classes_[next];
    uint32_t n = state_.modulus(j);
    // The translations alone move any residue to any other.
    std::vector<uint32_t> leaders =
        maps == nullptr ? std::vector<uint32_t>{0} : orbit_leaders(*maps, n);
    // The residues that cover most first, as the branches below order their classes.
    std::stable_sort(leaders.begin(), leaders.end(),
                     [&](uint32_t a, uint32_t b) { return state_.gain(j, a) > state_.gain(j, b); });
    if (!counting_) tracer_.place(j, leaders);
    for (uint32_t a : leaders) {
      std::vector<AffineMap> kept =
          maps == nullptr ? stabiliser_of_class(group_modulus_, n, a) : keeping(*maps, n, a);
      bool more = !acts_trivially(kept, top_moduli_);
      state_.place(j, a);
      Outcome below = visit(depth + 1, more, &kept, next + 1);
      if (below == Outcome::found) return below;  // the state keeps the cover
      state_.unplace(j);
      if (below == Outcome::stopped) return below;
    }
    return Outcome::refuted;
  }

  // A node below the top part: every class that may cover the chosen residue.
  Outcome visit_branch(uint32_t depth) {
    uint32_t x = choose_residue(state_, options_.order, options_.seed);
    std::vector<uint32_t> classes = order_classes(state_, x, options_.order, options_.seed);
    if (!counting_) tracer_.branch(x, classes);
    Outcome outcome = Outcome::refuted;
    size_t barred = 0;
    for (uint32_t j : classes) {
      uint32_t a = x % state_.modulus(j);
      state_.place(j, a);
      Outcome below = visit(depth + 1, false, nullptr, 0);
      if (below == Outcome::found) return below;  // the state keeps the cover
      state_.unplace(j);
      if (below == Outcome::stopped) {
        outcome = below;
        break;
      }
      state_.forbid(j, a);
      ++barred;
    }
    for (size_t i = 0; i < barred; ++i) state_.allow(classes[i], x % state_.modulus(classes[i]));
    return outcome;
  }

 public:
  Outcome visit_root() { return visit(0, group_modulus_ != 0, nullptr, 0); }

  // The nodes at `depth`, or nullopt when a cover lies above it.
  std::optional<uint64_t> count_at(uint32_t depth) {
    counting_ = true;
    count_depth_ = depth;
    counted_ = 0;
    uint64_t nodes = result_.nodes;
    Outcome outcome = visit_root();
    result_.nodes = nodes;
    counting_ = false;
    if (outcome == Outcome::found) return std::nullopt;
    return counted_;
  }

 private:
  bool stopping() {
    if (options_.node_limit != 0 && result_.nodes > options_.node_limit) return true;
    return options_.stop != nullptr && (result_.nodes & 255) == 0 &&
           options_.stop->load(std::memory_order_relaxed);
  }

  void keep_best() {
    result_.best_uncovered = state_.uncovered();
    result_.best_residues.resize(state_.size());
    result_.best_used.resize(state_.size());
    for (size_t j = 0; j < state_.size(); ++j) {
      result_.best_used[j] = state_.used(j);
      result_.best_residues[j] = state_.residue(j);
    }
  }

  CoverState state_;
  std::vector<uint32_t> primes_;  // of the period, each below it and so in 32 bits
  const ExactOptions& options_;
  Tracer& tracer_;
  ExactResult result_;
  bool counting_ = false;
  uint32_t count_depth_ = 0;
  uint64_t counted_ = 0;
  uint64_t unit_ = 0;
  uint32_t group_modulus_ = 0;       // 0: no symmetry broken
  std::vector<size_t> top_classes_;  // placed by orbits at the top, smallest modulus first
  std::vector<uint32_t> top_moduli_;
};

// The split depth: the first depth with at least eight nodes for each part, or with none
// (the tree ends above it); every part computes the same one, since the walk down to it
// is the same in every part.
std::optional<uint32_t> choose_split_depth(Walk& walk, uint32_t parts, size_t classes) {
  for (uint32_t depth = 1;; ++depth) {
    std::optional<uint64_t> count = walk.count_at(depth);
    if (!count) return std::nullopt;
    if (*count >= uint64_t{8} * parts || *count == 0 || depth > classes) return depth;
  }
}

// Drops the classes of the cover that hold no residue of their own, largest modulus
// first; a class found to hold one keeps it, since dropping others only raises its share.
void make_irredundant(CoverState& state, ExactResult& result) {
  std::vector<size_t> order(state.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t i, size_t j) { return state.modulus(i) > state.modulus(j); });
  for (size_t j : order) {
    if (!state.used(j)) continue;
    bool own = false;
    for (uint32_t x = state.residue(j); x < state.period() && !own; x += state.modulus(j)) {
      own = state.cover_count(x) == 1;
    }
    if (!own) state.unplace(j);
  }
  result.residues.resize(state.size());
  result.in_cover.resize(state.size());
  for (size_t j = 0; j < state.size(); ++j) {
    result.in_cover[j] = state.used(j);
    result.residues[j] = state.used(j) ? state.residue(j) : 0;
  }
}

// One walk from the root under the options' seed.
ExactResult walk_once(const ExactProblem& problem, const ExactOptions& options, Tracer& tracer) {
  Walk walk(problem, options, tracer);
  walk.result().best_uncovered = problem.period + 1;
  walk.result().seed = options.seed;
  if (options.symmetry) {
    uint32_t least = *std::min_element(problem.moduli.begin(), problem.moduli.end());
    if (uint32_t modulus = symmetry_modulus(problem.period, least); modulus != 0) {
      walk.break_symmetry(modulus);
      tracer.group(modulus);
    }
  }
  // A cover above the split depth is found by the walk that chooses the depth, the same in
  // every part; the state then holds it.
  Outcome outcome = Outcome::found;
  if (options.parts > 1) {
    std::optional<uint32_t> depth = choose_split_depth(walk, options.parts, problem.moduli.size());
    if (depth) {
      walk.result().split_depth = *depth;
      tracer.split(options.part, options.parts, *depth);
    }
  }
  if (options.parts <= 1 || walk.result().split_depth != 0) outcome = walk.visit_root();
  ExactResult& result = walk.result();
  switch (outcome) {
    case Outcome::found:
      result.status = ExactResult::Status::found;
      make_irredundant(walk.state(), result);
      break;
    case Outcome::refuted:
      result.status = ExactResult::Status::none;
      break;
    case Outcome::stopped:
      result.status = ExactResult::Status::stopped;
      break;
  }
  return result;
}

}  // namespace

// Restarts: walks of RESTART_FIRST_NODES nodes, then RESTART_GROWTH times more each, each
// under another seed, until one ends. A walk that ends is whole (it found a cover, or
// its tree is a refutation by itself), so restarts keep the search sound and complete;
// they cost at most about 1 / (RESTART_GROWTH - 1) more nodes on a refutation and let a
// search that dived into a poor corner try the top of the tree again.
ExactResult exact_search(const ExactProblem& problem, const ExactOptions& options, Tracer& tracer) {
  if (!options.restarts || options.parts > 1) return walk_once(problem, options, tracer);
  ExactResult best;
  best.best_uncovered = problem.period + 1;
  uint64_t nodes = 0;
  uint64_t bound_leaves = 0;
  uint64_t limit = std::max<uint64_t>(options.restart_nodes, 1);
  for (uint32_t round = 0;; ++round, limit *= RESTART_GROWTH) {
    ExactOptions attempt = options;
    attempt.seed = round == 0 ? options.seed : tie_key(round, options.seed) | 1;
    bool last = false;
    if (options.node_limit != 0) {
      uint64_t left = options.node_limit > nodes ? options.node_limit - nodes : 1;
      last = left <= limit;
      attempt.node_limit = last ? left : limit;
    } else {
      attempt.node_limit = limit;
    }
    if (round > 0) tracer.restart();
    ExactResult result = walk_once(problem, attempt, tracer);
    result.seed = attempt.seed;
    nodes += result.nodes;
    bound_leaves += result.bound_leaves;
    if (result.best_uncovered < best.best_uncovered) {
      best.best_uncovered = result.best_uncovered;
      best.best_residues = result.best_residues;
      best.best_used = result.best_used;
    }
    bool interrupted = options.stop != nullptr && options.stop->load(std::memory_order_relaxed);
    if (result.status != ExactResult::Status::stopped || last || interrupted) {
      result.nodes = nodes;
      result.bound_leaves = bound_leaves;
      result.best_uncovered = best.best_uncovered;
      result.best_residues = std::move(best.best_residues);
      result.best_used = std::move(best.best_used);
      return result;
    }
  }
}

}  // namespace amberlode::exact

// The portfolio: a few searches on the same moduli, one a thread, and the first answer
// wins. A greedy completion, tabu local searches with their own seeds (each ending its
// stalls by repairs of the holes, hole_repair.h), and the exact search where the period
// is small enough for it, which alone can say that no residues cover. Worker 0 uses the
// seed given, so one worker with a seed gives the same answer and statistics every time.
// A found family comes back minimal: classes without a residue of their own are dropped,
// the largest modulus first.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "search/exact/tracer.h"
#include "search/local/board.h"
#include "search/local/observer.h"

namespace amberlode::local {

enum class Method { automatic, greedy, local, exact };

// Up to this period `automatic` runs the exact search beside (or, on one thread, in turns
// with) the local search: its refutations there take seconds, and beyond it finding is better left
// to the local search.
inline constexpr u128 AUTO_EXACT_PERIOD = 65536;
// On one thread `automatic` takes turns there: this many steps of local search, then this
// many nodes of the exact search, then twice as many of each, and so on.
inline constexpr uint64_t AUTO_LOCAL_STEPS = 2000;
inline constexpr uint64_t AUTO_EXACT_NODES = 20000;

struct PortfolioOptions {
  Method method = Method::automatic;
  uint32_t jobs = 1;
  uint64_t seed = 0;
  BoardLimits limits;  // for the board
  // Raised by the caller (a time limit, Ctrl-C): every worker stops at its next step.
  const std::atomic<bool>* stop = nullptr;
  // Receives the exact search's walk (a proof writer). Only one worker runs it.
  exact::Tracer* tracer = nullptr;
  Observer* observer = nullptr;
};

struct PortfolioResult {
  enum class Status { found, none, stopped };
  Status status = Status::stopped;
  // Found: the minimal cover. Stopped: the best family seen (least uncovered count).
  std::vector<ResidueClass> classes;
  uint64_t uncovered = 0;
  // The worker whose answer this is, its method and seed, and its statistics.
  uint32_t worker = 0;
  std::string method;
  uint64_t seed = 0;
  uint64_t steps = 0;
  uint64_t restarts = 0;
  uint64_t repairs = 0;
  uint64_t nodes = 0;
};

// Whether the exact search can take these moduli (distinct, at least 2, a small period).
bool exact_applies(std::span<const u128> moduli);

// Searches residues for `moduli` (distinct, each at least 2). Throws SearchError when the
// search state refuses the family and std::bad_alloc when memory runs out.
PortfolioResult run_portfolio(std::span<const u128> moduli, const PortfolioOptions& options);

// Drops the classes of a covering state that have no residue of their own, the largest
// modulus first, until every class left has one; returns the classes left.
std::vector<ResidueClass> minimal_cover(Board& state);

}  // namespace amberlode::local

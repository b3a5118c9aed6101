// The portfolio of searches (portfolio.h): the workers, their threads, and the choice of
// the answer.
#include "search/local/portfolio.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "search/exact/exact_search.h"
#include "search/local/greedy.h"
#include "search/local/hole_repair.h"
#include "search/local/local_search.h"
#include "search/local/random.h"

namespace amberlode::local {

namespace {

using Status = PortfolioResult::Status;

// Repairs are tried once the best family leaves at most this many holes.
constexpr uint64_t REPAIR_HOLES = 512;
constexpr int REPAIR_ATTEMPTS = 4;
// The first round of local search, in steps; each round after doubles it.
constexpr uint64_t FIRST_ROUND = 20000;

struct Plan {
  Method method = Method::local;
  uint64_t seed = 0;
  uint64_t step_limit = 0;   // local: 0 for none
  bool exact_after = false;  // one thread of `automatic`: turns of local and exact search
  uint32_t worker = 0;
};

// The shared ground of the workers: the moduli, the flag that halts them all, and the
// answers as they come.
struct Ground {
  std::span<const u128> moduli;
  const PortfolioOptions* options;
  std::atomic<bool> halt{false};
  std::mutex mutex;
  std::condition_variable done;
  std::vector<std::optional<PortfolioResult>> results;
  size_t finished = 0;
  std::exception_ptr error;  // the first worker's failure
};

std::vector<ResidueClass> classes_of(const Board& state) {
  std::vector<ResidueClass> classes;
  for (size_t i = 0; i < state.size(); ++i) {
    if (state.active(i)) classes.push_back({state.modulus(i), state.residue(i)});
  }
  return classes;
}

// The exact search, whole (node_limit 0) or for a number of nodes, when it is one turn
// of several and its walk is not traced.
PortfolioResult run_exact(Ground& g, const Plan& plan, uint64_t node_limit = 0) {
  PortfolioResult out;
  out.method = "exact";
  out.seed = plan.seed;
  exact::ExactProblem problem;
  exact::make_problem(g.moduli, problem);  // exact_applies held
  exact::ExactOptions options;
  options.seed = plan.seed;
  options.stop = &g.halt;
  options.node_limit = node_limit;
  exact::Tracer silent;
  exact::Tracer& tracer =
      g.options->tracer != nullptr && node_limit == 0 ? *g.options->tracer : silent;
  const exact::ExactResult r = exact::exact_search(problem, options, tracer);
  out.nodes = r.nodes;
  const bool found = r.status == exact::ExactResult::Status::found;
  const std::vector<uint32_t>& residues = found ? r.residues : r.best_residues;
  const std::vector<bool>& used = found ? r.in_cover : r.best_used;
  for (size_t j = 0; j < problem.moduli.size() && j < used.size(); ++j) {
    if (used[j]) out.classes.push_back({problem.moduli[j], residues[j]});
  }
  out.status = found                                          ? Status::found
               : r.status == exact::ExactResult::Status::none ? Status::none
                                                              : Status::stopped;
  out.uncovered = found ? 0 : r.best_uncovered;
  return out;
}

// Greedy, then rounds of tabu search of doubling length, with repairs of the holes
// between them, until a cover, the step limit or the halt.
// Greedy, then rounds of tabu search of doubling length with repairs of the holes between
// them, on `state`, until a cover, the step limit or the halt.
void improve(Ground& g, const Plan& plan, Board& state, Random& random, PortfolioResult& out) {
  const std::vector<size_t> order = greedy_order(state);
  greedy_complete(state, order, plan.seed == g.options->seed ? nullptr : &random, &g.halt);
  Observer silent;
  Observer& observer = g.options->observer != nullptr ? *g.options->observer : silent;
  uint64_t round = FIRST_ROUND;
  while (plan.method != Method::greedy && state.uncovered() != 0 &&
         !g.halt.load(std::memory_order_relaxed)) {
    if (plan.step_limit != 0 && out.steps >= plan.step_limit) break;
    LocalOptions options;
    options.seed = random.next();
    options.step_limit =
        plan.step_limit == 0 ? round : std::min(round, plan.step_limit - out.steps);
    options.stop = &g.halt;
    options.worker = plan.worker;
    const LocalResult r = local_search(state, options, observer);
    out.steps += r.steps;
    out.restarts += r.restarts;
    round *= 2;
    // Before the exact search the repairs are left to it.
    for (int t = 0; !plan.exact_after && t < REPAIR_ATTEMPTS && state.uncovered() != 0 &&
                    state.uncovered() <= REPAIR_HOLES && !g.halt.load(std::memory_order_relaxed);
         ++t) {
      RepairOptions repair;
      repair.free_classes = 12 + static_cast<size_t>(random.below(16));
      repair.stop = &g.halt;
      ++out.repairs;
      out.nodes += repair_holes(state, repair, random).nodes;
    }
  }
}

PortfolioResult run_local(Ground& g, const Plan& plan) {
  std::vector<ResidueClass> start;
  for (const u128 n : g.moduli) start.push_back({n, 0});
  Board state(start, g.options->limits);
  Random random(plan.seed);
  PortfolioResult out;
  out.method = plan.method == Method::greedy ? "greedy" : "local";
  out.seed = plan.seed;
  try {
    improve(g, plan, state, random, out);
  } catch (const BoardError&) {
    // A count above the work budget ends this worker with the family it holds: the board
    // is as it was before the operation that could not be paid for.
  }
  out.uncovered = state.uncovered();
  out.status = out.uncovered == 0 ? Status::found : Status::stopped;
  out.classes = out.status == Status::found ? minimal_cover(state) : classes_of(state);
  return out;
}

void add_statistics(PortfolioResult& to, const PortfolioResult& from) {
  to.steps += from.steps;
  to.restarts += from.restarts;
  to.repairs += from.repairs;
  to.nodes += from.nodes;
}

// One thread of `automatic` on a small period: turns of local search and of the exact
// search, each turn twice as long as the one before, until one of them answers. A local
// search alone may wander for ever where no cover exists, and an exact search alone may
// dig for long where one does; alternating, neither costs more than twice its own time.
PortfolioResult run_turns(Ground& g, const Plan& plan) {
  PortfolioResult best;
  PortfolioResult totals;
  bool have_best = false;
  // The first local turn runs even when halted at once, so that a best family exists.
  for (uint32_t turn = 0; turn == 0 || !g.halt.load(); ++turn) {
    const uint32_t shift = std::min<uint32_t>(turn, 40);
    Plan local = plan;
    local.seed = plan.seed + turn;
    local.step_limit = AUTO_LOCAL_STEPS << shift;
    // One after the other: the exact turn only when the local one did not answer.
    for (int half = 0; half < 2 && (turn + half == 0 || !g.halt.load()); ++half) {
      PortfolioResult r =
          half == 0 ? run_local(g, local) : run_exact(g, plan, AUTO_EXACT_NODES << shift);
      add_statistics(totals, r);
      if (r.status != Status::stopped) {
        r.steps = totals.steps, r.restarts = totals.restarts;
        r.repairs = totals.repairs, r.nodes = totals.nodes;
        return r;
      }
      if (!have_best || r.uncovered < best.uncovered) best = std::move(r), have_best = true;
    }
  }
  best.steps = totals.steps, best.restarts = totals.restarts;
  best.repairs = totals.repairs, best.nodes = totals.nodes;
  return best;
}

PortfolioResult run_plan(Ground& g, const Plan& plan) {
  if (plan.method == Method::exact) return run_exact(g, plan);
  return plan.exact_after ? run_turns(g, plan) : run_local(g, plan);
}

std::vector<Plan> plans_for(std::span<const u128> moduli, const PortfolioOptions& o) {
  const uint32_t jobs = std::max<uint32_t>(o.jobs, 1);
  const bool exact_ok = exact_applies(moduli);
  std::vector<Plan> plans;
  const auto seed_of = [&](uint32_t w) { return o.seed + 0x9e3779b97f4a7c15ULL * w; };
  const bool asked_to_prove = exact_ok && o.tracer != nullptr;
  if (o.method == Method::greedy || o.method == Method::exact) {
    plans.push_back({o.method, o.seed, 0, false});
  } else if (o.method == Method::local) {
    for (uint32_t w = 0; w < jobs; ++w) plans.push_back({Method::local, seed_of(w), 0, false});
  } else if (jobs == 1) {
    plans.push_back(asked_to_prove ? Plan{Method::exact, o.seed, 0, false}
                                   : Plan{Method::local, o.seed, 0, exact_ok});
  } else {
    // The exact search takes the last thread; the first keeps the seed given.
    for (uint32_t w = 0; w < jobs; ++w) {
      const bool exact = exact_ok && w == jobs - 1;
      plans.push_back({exact ? Method::exact : Method::local, seed_of(w), 0, false});
    }
  }
  for (size_t w = 0; w < plans.size(); ++w) plans[w].worker = static_cast<uint32_t>(w);
  return plans;
}

// The answer: the first worker (by number) that found or refuted; else the least
// uncovered count, the first worker among ties.
PortfolioResult choose(std::vector<std::optional<PortfolioResult>>& results) {
  std::optional<size_t> pick;
  for (size_t w = 0; w < results.size(); ++w) {
    if (results[w] && results[w]->status != Status::stopped) {
      pick = w;
      break;
    }
  }
  if (!pick) {
    for (size_t w = 0; w < results.size(); ++w) {
      if (results[w] && (!pick || results[w]->uncovered < results[*pick]->uncovered)) pick = w;
    }
  }
  PortfolioResult out = std::move(*results[*pick]);
  out.worker = static_cast<uint32_t>(*pick);
  return out;
}

}  // namespace

bool exact_applies(std::span<const u128> moduli) {
  exact::ExactProblem problem;
  return exact::make_problem(moduli, problem) == exact::ProblemError::none &&
         problem.period <= AUTO_EXACT_PERIOD;
}

std::vector<ResidueClass> minimal_cover(Board& state) {
  std::vector<size_t> order = greedy_order(state);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (state.active(*it) && state.private_count(*it) == 0) state.set_active(*it, false);
  }
  return classes_of(state);
}

PortfolioResult run_portfolio(std::span<const u128> moduli, const PortfolioOptions& options) {
  // The state refuses a family it cannot hold before any thread starts.
  {
    std::vector<ResidueClass> start;
    for (const u128 n : moduli) start.push_back({n, 0});
    Board probe(start, options.limits);
  }
  const std::vector<Plan> plans = plans_for(moduli, options);
  Ground g;
  g.moduli = moduli;
  g.options = &options;
  g.results.resize(plans.size());
  std::vector<std::thread> threads;
  for (size_t w = 0; w < plans.size(); ++w) {
    threads.emplace_back([&g, &plans, w] {
      std::optional<PortfolioResult> r;
      std::exception_ptr error;
      try {
        r = run_plan(g, plans[w]);
      } catch (...) {  // memory, or a count through the split above the work budget
        error = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(g.mutex);
      if (error && !g.error) g.error = error;
      if (r && r->status != Status::stopped) g.halt = true;
      g.results[w] = std::move(r);
      ++g.finished;
      g.done.notify_all();
    });
  }
  {
    std::unique_lock<std::mutex> lock(g.mutex);
    while (g.finished < plans.size()) {
      g.done.wait_for(lock, std::chrono::milliseconds(10));
      if (options.stop != nullptr && options.stop->load()) g.halt = true;
    }
  }
  for (std::thread& t : threads) t.join();
  // A worker that failed leaves the others to answer; when none did, its error is the answer.
  if (std::none_of(g.results.begin(), g.results.end(), [](const auto& r) { return r.has_value(); }))
    std::rethrow_exception(g.error);
  return choose(g.results);
}

}  // namespace amberlode::local

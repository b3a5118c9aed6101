// amberlode.search over the library's portfolio and exact search. The search runs on a
// thread of its own while the caller waits with the GIL released, checking for signals
// every POLL_INTERVAL: a time limit or Ctrl-C raises the search's stop flag, and the
// search ends at its next step with the best family so far, so the thread is always
// joined before the call returns or raises.
#include "search.h"

#include <amberlode/amberlode.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/arith.h"
#include "convert.h"
#include "search/exact/exact_search.h"
#include "search/exact/proof_writer.h"
#include "search/local/portfolio.h"
#include "worker.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

// Bounds the `threads` argument in task_of, which keeps its cast to uint32_t exact. The range text
// there spells the number out and must change with it.
constexpr uint64_t MAX_THREADS = 1024;

// Holds plain C++ values, so the search thread can fill it without the GIL. The bindings turn the
// classes into Python objects later, when a property is read. `uncovered` keeps its 0 unless the
// search was stopped.
struct SearchResult {
  std::string status;  // "found", "none" or "stopped"
  std::vector<ResidueClass> classes;
  std::vector<ResidueClass> best;
  uint64_t uncovered = 0;
  uint64_t nodes = 0;
  double seconds = 0;
  uint64_t seed = 0;
  std::string proof;  // the refutation, when none exists and the exact search proved it
};

// Writes the largest modulus, the number of classes, then one "modulus residue" line per class,
// moduli increasing. The classes (3, 1) and (2, 0) give the lines "3", "2", "2 0" and "3 1". An
// empty family gives "0" and "0". The vector is taken by value because it is sorted here.
std::string candidate_of(std::vector<ResidueClass> classes) {
  std::sort(classes.begin(), classes.end(),
            [](const ResidueClass& p, const ResidueClass& q) { return p.modulus < q.modulus; });
  std::string text = to_decimal(classes.empty() ? 0 : classes.back().modulus) + "\n" +
                     std::to_string(classes.size()) + "\n";
  for (const ResidueClass& c : classes) {
    text += to_decimal(c.modulus) + " " + to_decimal(c.residue) + "\n";
  }
  return text;
}

// Builds a new list at each call, so a caller that edits it leaves the SearchResult as it was. It
// makes Python objects and must run with the GIL held.
py::list pairs(const std::vector<ResidueClass>& classes) {
  std::vector<ResidueClass> sorted = classes;
  std::sort(sorted.begin(), sorted.end(),
            [](const ResidueClass& p, const ResidueClass& q) { return p.modulus < q.modulus; });
  py::list list;
  for (const ResidueClass& c : sorted) {
    list.append(py::make_tuple(from_u128(c.modulus), from_u128(c.residue)));
  }
  return list;
}

// What the search thread is asked to do, copied in so that it reads no Python object.
struct Task {
  std::vector<u128> moduli;
  std::vector<ResidueClass> start;
  local::Method method = local::Method::automatic;
  uint32_t threads = 1;
  uint64_t seed = 0;
};

// Runs the exact search alone. What it throws is caught on the search thread and raised again by
// py_search. `stop` lives in py_search's frame, which joins the thread before it ends, so the
// pointer in the options stays good.
SearchResult from_exact(const Task& task, const std::atomic<bool>& stop) {
  exact::ExactProblem problem;
  // Moduli that pass task_of can still fail here: the single modulus 90000000 is under the limit
  // of 100000000 but above 2^26 = 67108864.
  if (exact::make_problem(task.moduli, problem) != exact::ProblemError::none) {
    throw std::invalid_argument(
        "the period of the moduli is above what the exact search holds "
        "(2^26)");
  }
  exact::ExactOptions options;
  options.seed = task.seed;
  options.stop = &stop;
  // Built on the problem's own moduli and handed to the search; its text is read only when the
  // search ends with none.
  exact::ProofWriter writer(problem.moduli);
  const exact::ExactResult r = exact::exact_search(problem, options, writer);
  SearchResult result;
  result.nodes = r.nodes;
  result.seed = task.seed;
  // Pairs each flagged position with its modulus and residue. With moduli 2, 3, 4, residues 0, 1,
  // 3 and flags true, false, true it gives (2, 0) and (4, 3). The index runs over problem.moduli,
  // the list the search was given, not over task.moduli.
  const auto chosen = [&](const std::vector<uint32_t>& residues, const std::vector<bool>& in) {
    std::vector<ResidueClass> classes;
    for (size_t j = 0; j < in.size(); ++j) {
      if (in[j]) classes.push_back({problem.moduli[j], residues[j]});
    }
    return classes;
  };
  switch (r.status) {
    case exact::ExactResult::Status::found:
      result.status = "found";
      result.classes = chosen(r.residues, r.in_cover);
      break;
    case exact::ExactResult::Status::none:
      result.status = "none";
      result.proof = writer.text();
      break;
    case exact::ExactResult::Status::stopped:
      result.status = "stopped";
      result.best = chosen(r.best_residues, r.best_used);
      result.uncovered = r.best_uncovered;
      break;
  }
  return result;
}

SearchResult from_portfolio(const Task& task, const std::atomic<bool>& stop) {
  local::PortfolioOptions options;
  options.method = task.method;
  options.jobs = task.threads;
  options.seed = task.seed;
  options.stop = &stop;
  // Declared outside the block below because options.tracer points into it while the portfolio
  // runs. It stays empty when exact_applies says no, and the portfolio then gets no tracer from
  // here.
  std::optional<exact::ProofWriter> writer;
  if (local::exact_applies(task.moduli)) {
    exact::ExactProblem problem;
    exact::make_problem(task.moduli, problem);
    writer.emplace(problem.moduli);
    options.tracer = &*writer;
  }
  const local::PortfolioResult r = local::run_portfolio(task.moduli, options);
  SearchResult result;
  result.nodes = r.nodes;
  // The seed the portfolio reports, not the one in the task, goes into the result.
  result.seed = r.seed;
  switch (r.status) {
    case local::PortfolioResult::Status::found:
      result.status = "found";
      result.classes = r.classes;
      break;
    case local::PortfolioResult::Status::none:
      result.status = "none";
      if (writer) result.proof = writer->text();
      break;
    case local::PortfolioResult::Status::stopped:
      result.status = "stopped";
      // On a stop the portfolio's `classes` is an incomplete family, so it goes to `best`, and
      // `classes` stays empty.
      result.best = r.classes;
      result.uncovered = r.uncovered;
      break;
  }
  return result;
}

// The search itself, on the search thread: a start that covers is the answer at once.
SearchResult run_task(const Task& task, const std::atomic<bool>& stop) {
  if (!task.start.empty()) {
    // task_of leaves the moduli sorted, so back() is the largest, and no class of the start lies
    // above that cutoff.
    const Verdict verdict = check_classes(task.moduli.back(), task.start);
    if (verdict.kind == Verdict::Kind::pass) {
      SearchResult result;
      result.status = "found";
      result.classes = task.start;
      result.seed = task.seed;
      return result;
    }
  }
  // A start that does not cover is used no further: neither branch reads task.start.
  return task.method == local::Method::exact ? from_exact(task, stop) : from_portfolio(task, stop);
}

// Turns the Python arguments into a Task on the calling thread, with the GIL held. A bad argument
// therefore raises before any search thread exists.
Task task_of(const py::iterable& moduli_given, const py::object& start, const std::string& method,
             const py::object& seed, const py::object& threads) {
  Task task;
  size_t i = 0;
  for (const py::handle m : moduli_given) {
    // Counted from 1 in messages: a bad third entry is named "modulus 3".
    task.moduli.push_back(to_u128(m.ptr(), ("modulus " + std::to_string(++i)).c_str()));
  }
  // The checks need sorted moduli, but task.moduli keeps the caller's order until the residues of
  // `start` are paired with it.
  std::vector<u128> sorted = task.moduli;
  std::sort(sorted.begin(), sorted.end());
  // Must come before front(), which is undefined on an empty vector. The next test then needs to
  // look only at the smallest modulus.
  if (sorted.empty()) throw py::value_error("no moduli given");
  if (sorted.front() < 2) throw py::value_error("a modulus must be at least 2");
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    throw py::value_error("a modulus is given twice");
  }
  // Grows the period one lcm at a time and gives up as soon as it passes the limit: 4, 6 and 10
  // give 4, 12 and 60. A missing value from lcm_u128 is refused in the same way. The message
  // spells the limit out, so it must change with DEFAULT_PERIOD_LIMIT.
  u128 period = 1;
  for (const u128 n : sorted) {
    const std::optional<u128> next = lcm_u128(period, n);
    if (!next || *next > DEFAULT_PERIOD_LIMIT) {
      throw py::value_error("the period of the moduli is above 100000000");
    }
    period = *next;
  }
  if (!start.is_none()) {
    const py::list residues(start);
    if (residues.size() != task.moduli.size()) {
      throw py::value_error("start needs one residue for each modulus");
    }
    for (size_t j = 0; j < task.moduli.size(); ++j) {
      // Pairs by position in the caller's order and reduces the residue: 7 for modulus 4 becomes
      // 3. The modulus is at least 2 by now, so the remainder is defined.
      const u128 a = to_u128(residues[j].ptr(), ("residue " + std::to_string(j + 1)).c_str());
      task.start.push_back({task.moduli[j], a % task.moduli[j]});
    }
    // The check reads the classes with their moduli increasing.
    std::sort(task.start.begin(), task.start.end(),
              [](const ResidueClass& p, const ResidueClass& q) { return p.modulus < q.modulus; });
  }
  // From here on the moduli increase, which run_task and py_search rely on when they take back()
  // as the largest.
  task.moduli = sorted;
  if (method == "auto") {
    task.method = local::Method::automatic;
  } else if (method == "greedy") {
    task.method = local::Method::greedy;
  } else if (method == "local") {
    task.method = local::Method::local;
  } else if (method == "exact") {
    task.method = local::Method::exact;
  } else {
    throw py::value_error("method must be \"auto\", \"greedy\", \"local\" or \"exact\"");
  }
  if (!seed.is_none()) {
    task.seed =
        static_cast<uint64_t>(option_value(seed.ptr(), "seed", 0, UINT64_MAX, "0 to 2**64 - 1"));
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  task.threads = threads.is_none() ? cpus
                                   : static_cast<uint32_t>(option_value(threads.ptr(), "threads", 1,
                                                                        MAX_THREADS, "1 to 1024"));
  return task;
}

// Waits for the search thread, with the GIL released between the looks. A signal whose
// handler raises stops the search; the exception is raised again once the thread is
// joined, carrying the stopped result as its attribute `result`.
py::object py_search(const py::iterable& moduli, const py::object& start, const std::string& method,
                     const py::object& time_limit, const py::object& seed,
                     const py::object& threads) {
  // Const from here on, as the search thread reads it by reference without a lock.
  const Task task = task_of(moduli, start, method, seed, threads);
  std::optional<double> limit;
  if (!time_limit.is_none()) {
    limit = time_limit.cast<double>();
    // Written as a negated comparison so that NaN is refused too. Infinity passes and never
    // expires.
    if (!(*limit > 0)) throw py::value_error("time_limit must be a number of seconds above 0");
  }
  const auto begin = std::chrono::steady_clock::now();
  // The search thread works on these locals by reference, so the frame must not be left before the
  // join. `result` and `failure` are not atomic: the thread alone writes them, and this one reads
  // them only after joining.
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  SearchResult result;
  std::exception_ptr failure;
  std::thread worker([&] {
    // An exception that escaped a std::thread would end the process, so it is stored here and
    // rethrown on the calling thread.
    try {
      result = run_task(task, stop);
    } catch (...) {
      failure = std::current_exception();
    }
    // Set last, on success and failure alike, as the loop below waits for nothing else.
    done = true;
  });
  bool interrupted = false;
  // Nothing here throws on a signal: unwinding past a thread not yet joined would call
  // std::terminate. The interrupt is noted and the loop goes on until the search ends. With looks
  // 20 ms apart, a limit of 0.05 s is acted on at about the third look, near 60 ms.
  while (!done) {
    {
      const py::gil_scoped_release others_run;
      std::this_thread::sleep_for(POLL_INTERVAL);
    }
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (limit && spent >= *limit) stop = true;
    // Once a handler has raised, signals are not checked again, so its exception stays set until
    // it is fetched after the join.
    if (!interrupted && PyErr_CheckSignals() != 0) {
      interrupted = true;
      stop = true;
    }
  }
  {
    const py::gil_scoped_release others_run;
    worker.join();
  }
  // The KeyboardInterrupt (or another handler's exception), held while the result is made.
  std::optional<py::error_already_set> pending;
  // The constructor fetches and clears Python's error indicator, so the Python calls that follow
  // do not run with an exception set.
  if (interrupted) pending.emplace();
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      // The comma operator sets MemoryError first; the error_already_set built after it picks that
      // up. This clause must precede the next one, since std::bad_alloc is a std::exception.
      throw py::error_already_set((PyErr_NoMemory(), py::error_already_set()));
    } catch (const std::exception& e) {
      // This is how the period error thrown in from_exact reaches the caller as a ValueError.
      throw py::value_error(e.what());
    }
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (result.status == "found") {
    // Each cover is checked again on this thread before it is returned, whichever search found it.
    // A failed check surfaces as RuntimeError.
    const Verdict verdict = check_classes(task.moduli.back(), result.classes);
    if (verdict.kind != Verdict::Kind::pass) {
      throw std::runtime_error("the cover found does not pass the check: " + verdict.reason);
    }
    result.best = result.classes;
  }
  // Copies the result into a Python object, so `seconds` and `best` must be filled in before this
  // line.
  py::object value = py::cast(result);
  if (pending) {
    // The attached result has whatever status the search ended with, so a cover found just before
    // the stop took effect is still "found". restore() sets the error indicator again for the
    // error_already_set thrown next.
    pending->value().attr("result") = value;
    pending->restore();
    throw py::error_already_set();
  }
  return value;
}

}  // namespace

// No constructor is bound, so Python code gets a SearchResult from `search` alone. The class must
// be registered before py_search can cast one.
void bind_search(py::module_& m) {
  py::class_<SearchResult>(m, "SearchResult", R"(The answer of amberlode.search.

status is "found" (classes is a covering system whose candidate file amberlode passes),
"none" (no residues for the moduli cover: the exact search walked its whole tree) or
"stopped" (the time limit or Ctrl-C came first: best is the best family found, leaving
uncovered residues of the period uncovered).)")
      .def_readonly("status", &SearchResult::status, "\"found\", \"none\" or \"stopped\".")
      .def_property_readonly(
          "classes", [](const SearchResult& r) { return pairs(r.classes); },
          "The cover found, (modulus, residue) pairs with the moduli increasing; [] unless "
          "found.")
      .def_property_readonly(
          "best", [](const SearchResult& r) { return pairs(r.best); },
          "The best family found: the cover when found, [] when none exists.")
      .def_readonly("uncovered", &SearchResult::uncovered,
                    "The residues of the period that best leaves uncovered (0 when found).")
      .def_readonly("nodes", &SearchResult::nodes, "The nodes of the exact search walked.")
      .def_readonly("seconds", &SearchResult::seconds, "The wall time of the call.")
      .def_readonly("seed", &SearchResult::seed, "The seed of the search that answered.")
      .def(
          "candidate_text",
          [](const SearchResult& r) {
            // For "none" both families are empty, and the text is the two lines "0" and "0".
            return candidate_of(r.status == "found" ? r.classes : r.best);
          },
          "The candidate file of classes when found, of best otherwise.")
      .def(
          "certificate_text",
          [](const SearchResult& r) {
            if (r.status != "found") throw py::value_error("only a cover found has a certificate");
            const Certificate c = certificate_text(candidate_of(r.classes));
            if (c.status != Certificate::Status::produced) throw py::value_error(c.reason);
            return c.text;
          },
          "The v1 certificate of the cover found; ValueError unless status is \"found\".")
      .def(
          "proof_text",
          [](const SearchResult& r) {
            // Tests the text rather than the status, as from_portfolio fills it only when it made
            // a writer.
            if (r.proof.empty()) throw py::value_error("only a refutation has a proof");
            return r.proof;
          },
          "The refutation (\"amberlode refutation 1\"), which amberlode-verify-certificate "
          "checks; ValueError unless status is \"none\".")
      .def("__repr__", [](const SearchResult& r) {
        // A cover of three classes shows as "<SearchResult found: 3 classes, 0 uncovered>".
        return "<SearchResult " + r.status + ": " +
               std::to_string(r.status == "found" ? r.classes.size() : r.best.size()) +
               " classes, " + std::to_string(r.uncovered) + " uncovered>";
      });
  m.def("search", &py_search, py::arg("moduli"), py::kw_only(), py::arg("start") = py::none(),
        py::arg("method") = "auto", py::arg("time_limit") = py::none(),
        py::arg("seed") = py::none(), py::arg("threads") = py::none(),
        R"(Looks for residues of the distinct moduli (each at least 2, their period at most
100000000) whose classes cover the integers, and returns a SearchResult.

start, one residue for each modulus in the order given, is the answer at once when its
classes cover. method is "auto" (greedy, then local search, beside the exact search where
the period is small enough), "greedy", "local" or "exact"; only the exact search can answer
"none". time_limit stops after that many seconds; seed breaks ties (the same seed and
threads=1 give the same answer); threads is the portfolio's threads (default: the CPUs).
The search runs with the GIL released. Ctrl-C stops it and raises KeyboardInterrupt, whose
attribute `result` is the "stopped" SearchResult with the best family so far.)");
}

}  // namespace amberlode::python

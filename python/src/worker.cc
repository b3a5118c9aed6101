// The count of running workers, and the exit's wait for it. The count is an atomic and the
// wait a sleep loop, not a mutex: a child made by fork() starts with no workers and must
// not inherit a lock that one of them held. The wait is bounded: a worker abandoned in a
// call that outlasts it ends with the process, which is safe, as the library keeps no
// state outside the call's own.
#include "worker.h"

#include <pthread.h>

#include <atomic>
#include <exception>
#include <thread>

namespace amberlode::python {

namespace {

std::atomic<long> running_workers{0};

// About twice the longest call under the default work budget.
constexpr std::chrono::seconds EXIT_WAIT{2};

void wait_for_workers() {
  const auto end = std::chrono::steady_clock::now() + EXIT_WAIT;
  while (running_workers.load() > 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

void claim_thread_locals() {
  // The C++ runtime, loaded with the module, keeps its exception state in thread-local
  // storage that the loader allocates on a thread's first use; the first use is often a
  // std::bad_alloc thrown when memory has run out, and a failed allocation there aborts
  // the whole interpreter. Asking for the state at once allocates it while there is room;
  // the answer goes to a volatile, as the call is declared pure and would be dropped.
  volatile int uncaught = std::uncaught_exceptions();
  static_cast<void>(uncaught);
}

void wait_for_workers_at_exit() {
  // The callbacks run after the interpreter has finalised, when no Python code is left to
  // start a worker.
  if (Py_AtExit(wait_for_workers) != 0) throw pybind11::import_error("no room for an exit hook");
  pthread_atfork(nullptr, nullptr, [] { running_workers.store(0); });
}

void start_worker(std::function<void()> task) {
  running_workers.fetch_add(1);
  try {
    std::thread([task = std::move(task)]() mutable {
      claim_thread_locals();
      task();
      // Everything the task held goes before the count says that the worker has ended.
      task = nullptr;
      running_workers.fetch_sub(1);
    }).detach();
  } catch (...) {
    running_workers.fetch_sub(1);
    throw;
  }
}

}  // namespace amberlode::python

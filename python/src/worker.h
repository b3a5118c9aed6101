// The workers of check_many, so that Ctrl-C is answered at once. The calling thread waits
// with the GIL released and checks for signals every POLL_INTERVAL; when a signal handler
// raises (KeyboardInterrupt), the batch is abandoned: its workers own copies of their
// inputs, finish the library call they are in on them (each call is bounded by its work
// budget), drop their results and end. The interpreter's exit waits a little for abandoned
// workers (see worker.cc).
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>

namespace amberlode::python {

constexpr std::chrono::milliseconds POLL_INTERVAL{20};

// Makes the interpreter's exit wait, for a bounded time, for the workers still running.
// Call once, at import.
void wait_for_workers_at_exit();

// Allocates this thread's share of the C++ runtime's thread-local storage now, so that a
// std::bad_alloc thrown later, when memory has run out, needs no allocation of the loader
// (which cannot fail gracefully: it aborts the process). Every worker calls it first.
void claim_thread_locals();

// Starts `task` on a detached thread counted by the exit's wait. Throws std::system_error
// when no thread can be started.
void start_worker(std::function<void()> task);

// Waits until `ready()` holds (called with `mutex` held), with the GIL released, checking
// for signals each POLL_INTERVAL; throws pybind11::error_already_set when a handler raises.
// `changed` is notified whenever `ready()` may have become true.
template <typename Ready>
void wait_interruptibly(std::mutex& mutex, std::condition_variable& changed, Ready ready) {
  for (;;) {
    bool done = false;
    {
      const pybind11::gil_scoped_release unlocked;
      std::unique_lock<std::mutex> lock(mutex);
      done = changed.wait_for(lock, POLL_INTERVAL, ready);
    }
    if (done) return;
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
  }
}

}  // namespace amberlode::python

// Long library calls on threads of their own, so that Ctrl-C is answered at once. The
// calling thread waits with the GIL released and checks for signals every POLL_INTERVAL;
// when a signal handler raises (KeyboardInterrupt), the call is abandoned: its worker
// owns copies of its inputs, finishes the library call it is in on them (each call is
// bounded by its work budget), drops its result and ends. The interpreter's exit waits
// a little for abandoned workers (see worker.cc).
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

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

// The value of `work()` (a callable that owns what it reads and touches no Python object),
// computed on a worker while the caller waits interruptibly. An exception of `work` is
// rethrown here; on a signal the worker is abandoned as above. When no thread can be
// started, the call is made on the calling thread.
template <typename Result, typename Work>
Result run_interruptible(Work work) {
  // The inputs (in `work`) and the answer live as long as the caller or the worker needs
  // them.
  struct Call {
    explicit Call(Work w) : work(std::move(w)) {}
    Work work;
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<Result> result;
    std::exception_ptr error;
    bool done = false;
  };
  const auto call = std::make_shared<Call>(std::move(work));
  try {
    start_worker([call] {
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(call->work());
      } catch (...) {
        error = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(call->mutex);
      call->result = std::move(result);
      call->error = error;
      call->done = true;
      call->finished.notify_all();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the call is made here, without an answer to signals.
    const pybind11::gil_scoped_release unlocked;
    return call->work();
  }
  wait_interruptibly(call->mutex, call->finished, [&] { return call->done; });
  if (call->error) std::rethrow_exception(call->error);
  return std::move(*call->result);
}

}  // namespace amberlode::python

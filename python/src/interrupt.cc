// The signal hook; see interrupt.h.
#include "interrupt.h"

#include <pythread.h>

#include <atomic>

namespace py = pybind11;

namespace amberlode::python {

namespace {

std::atomic<unsigned long> main_thread{0};

bool on_main_thread() {
  return PyThread_get_thread_ident() == main_thread.load(std::memory_order_relaxed);
}

bool handler_raised(void* /*context*/) {
  // A SearchState keeps the hook it was made with, and may be used on another thread later.
  if (!on_main_thread()) return false;
  // One call at a time runs on a thread: its polls share the thread's clock.
  thread_local std::chrono::steady_clock::time_point next_poll{};
  const auto now = std::chrono::steady_clock::now();
  if (now < next_poll) return false;
  next_poll = now + SIGNAL_POLL_INTERVAL;
  // Ensure takes the GIL back on the thread state that the caller's release saved, so a
  // handler's exception stays set there for the caller; it does nothing when the call is
  // made with the GIL held.
  const PyGILState_STATE state = PyGILState_Ensure();
  const bool raised = PyErr_CheckSignals() != 0;
  PyGILState_Release(state);
  return raised;
}

}  // namespace

void note_main_thread() {
  main_thread.store(
      py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>());
}

Cancel signal_hook() {
  if (!on_main_thread()) return {};
  return Cancel{handler_raised, nullptr};
}

void raise_cancelled() {
  if (PyErr_Occurred() == nullptr) PyErr_SetNone(PyExc_KeyboardInterrupt);
  throw py::error_already_set();
}

}  // namespace amberlode::python

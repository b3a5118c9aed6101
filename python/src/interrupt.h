// Ctrl-C during a library call made on the calling thread with the GIL released. The
// library polls the Cancel hook of the call's options every few microseconds of work; the
// hook below answers from Python's own signal state: at most once per SIGNAL_POLL_INTERVAL
// it takes the GIL back and runs the pending signal handlers (PyErr_CheckSignals), and it
// asks the library to stop when one of them raised. The call then returns its cancelled
// answer and the caller raises the handler's exception (KeyboardInterrupt for Ctrl-C).
#pragma once

#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

#include <chrono>

namespace amberlode::python {

// Well under the tenth of a second a Ctrl-C may take, and long beside the few
// microseconds that taking the GIL back costs.
constexpr std::chrono::milliseconds SIGNAL_POLL_INTERVAL{1};

// Notes the interpreter's main thread, the one thread that runs signal handlers. Call
// once, at import, with the GIL held.
void note_main_thread();

// The hook for the options of a call made on this thread: none on a thread other than the
// main one, where no handler would run.
Cancel signal_hook();

// Raises the exception that stopped a call: the handler's, or KeyboardInterrupt when
// none is set (the library stopped for no handler of ours).
[[noreturn]] void raise_cancelled();

}  // namespace amberlode::python

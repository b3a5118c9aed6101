// check_many: families read from a Python iterable on the calling thread, checked on a
// pool of worker threads beside it.
#pragma once

#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

#include <cstddef>

namespace amberlode::python {

// The verdicts of the families of `families`, in order, checked with `options` on up to
// `threads` workers. Each family is converted under the GIL and handed over as a copy; the
// caller waits for room and for the last verdicts with the GIL released, answering
// signals. On an exception (a bad family, a failing iterable, KeyboardInterrupt) the
// workers take no further family and end after the one they are checking.
pybind11::list check_many(pybind11::handle families, const CheckOptions& options, size_t threads);

}  // namespace amberlode::python

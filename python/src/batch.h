// check_many: families read from a Python iterable on the calling thread, checked on a
// pool of worker threads beside it.
#pragma once

#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <span>
#include <string_view>

namespace amberlode::python {

// The checks a batch makes of its families: the library's, or stand-ins in tests.
struct BatchChecks {
  Verdict (*text)(std::string_view bytes, const CheckOptions& options);
  Verdict (*classes)(u128 cutoff, std::span<const ResidueClass> classes,
                     const CheckOptions& options);
};

inline constexpr BatchChecks LIBRARY_CHECKS = {check_text, check_classes};

// The verdicts of the families of `families`, in order, checked with `options` on up to
// `threads` workers. Each family is converted under the GIL and handed over as a copy; the
// caller waits for room and for the last verdicts with the GIL released, answering
// signals. On an exception (a bad family, a failing iterable, KeyboardInterrupt) the
// workers take no further family and end after the one they are checking. A verdict that
// is no verdict (memory ran out) raises MemoryError.
pybind11::list check_many(pybind11::handle families, const CheckOptions& options, size_t threads,
                          const BatchChecks& checks = LIBRARY_CHECKS);

}  // namespace amberlode::python

// SearchState as a Python class, and uncovered_count.
#pragma once

#include <pybind11/pybind11.h>

namespace amberlode::python {

// Adds SearchState and uncovered_count to `m`, which must hold Verdict already.
void bind_search_state(pybind11::module_& m);

}  // namespace amberlode::python

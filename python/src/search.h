// amberlode.search: residues for given moduli whose classes cover the integers, the proof
// that none do, or the best family when stopped, as a SearchResult.
#pragma once

#include <pybind11/pybind11.h>

namespace amberlode::python {

// Adds SearchResult and search to `m`.
void bind_search(pybind11::module_& m);

}  // namespace amberlode::python

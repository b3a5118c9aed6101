// The keyword arguments of the checks and the report, as the library's CheckOptions and
// ReportOptions. Left out (None), an option keeps the library's default, which is the
// command's.
#pragma once

#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

namespace amberlode::python {

// The period limit and work budget of a check. A period limit of 0 or above 2**64 - 1 raises
// ValueError (the C++ call takes a larger one as 2**64 - 1; Python says so rather than guess).
CheckOptions check_options(pybind11::handle period_limit, pybind11::handle work_budget);

// The report's options: `holes`, the check's limits as above, and `figures`, a member or
// combination of amberlode.Figures.
ReportOptions report_options(pybind11::handle holes, pybind11::handle period_limit,
                             pybind11::handle work_budget, pybind11::handle figures);

}  // namespace amberlode::python

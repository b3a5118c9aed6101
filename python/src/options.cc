// Options from keyword arguments: each bound is stated once, in the message that refuses a
// value beyond it.
#include "options.h"

#include <cstdint>
#include <optional>
#include <string>

#include "convert.h"
#include "enums.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

constexpr u128 U64_MAX = UINT64_MAX;

u128 period_limit_value(py::handle value) {
  return option_value(value.ptr(), "period_limit", 1, U64_MAX, "between 1 and 2**64 - 1");
}

uint64_t work_budget_value(py::handle value) {
  return static_cast<uint64_t>(
      option_value(value.ptr(), "work_budget", 0, U64_MAX, "between 0 and 2**64 - 1"));
}

}  // namespace

CheckOptions check_options(py::handle period_limit, py::handle work_budget) {
  CheckOptions options;
  if (!period_limit.is_none()) options.period_limit = period_limit_value(period_limit);
  if (!work_budget.is_none()) options.work_budget = work_budget_value(work_budget);
  return options;
}

ReportOptions report_options(py::handle holes, py::handle period_limit, py::handle work_budget,
                             py::handle figures) {
  ReportOptions options;
  // size_t is 64 bits on every platform the package builds for.
  static_assert(sizeof(size_t) == sizeof(uint64_t));
  options.holes = static_cast<size_t>(
      option_value(holes.ptr(), "holes", 0, U64_MAX, "between 0 and 2**64 - 1"));
  if (!period_limit.is_none()) options.period_limit = period_limit_value(period_limit);
  if (!work_budget.is_none()) options.work_budget = work_budget_value(work_budget);
  const std::optional<Figures> value = figures_value(figures);
  if (!value) {
    throw py::type_error(std::string("figures must be amberlode.Figures, not ") +
                         Py_TYPE(figures.ptr())->tp_name);
  }
  options.figures = *value;
  return options;
}

CertificateOptions certificate_options(py::handle period_limit, py::handle work_budget,
                                       py::handle leaf_bound) {
  CertificateOptions options;
  static_cast<Limits&>(options) = check_options(period_limit, work_budget);
  options.leaf_bound = static_cast<uint64_t>(
      option_value(leaf_bound.ptr(), "leaf_bound", 1, MAX_LEAF_BOUND, "between 1 and 2**20"));
  return options;
}

}  // namespace amberlode::python

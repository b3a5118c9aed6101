// The Python classes of the extension: Verdict, and Report with ClassReport and RuleBreak.
// Each holds the library's struct and shows its fields as read-only attributes.
#pragma once

#include <amberlode/report.h>
#include <pybind11/pybind11.h>

#include <functional>
#include <string>
#include <utility>

namespace amberlode::python {

// A report as Python holds it: with the way to make it again under other figures, so that
// its picture is computed only when one is drawn (to_svg, a notebook's display).
struct HeldReport : Report {
  HeldReport(Report report, ReportOptions made_with,
             std::function<Report(const ReportOptions&)> make_again)
      : Report(std::move(report)), options(made_with), remake(std::move(make_again)) {}
  ReportOptions options;
  // Called with the GIL held; releases it while the library works.
  std::function<Report(const ReportOptions&)> remake;
};

// Adds Verdict to `m`, which must hold Kind and Rule already.
void bind_verdict(pybind11::module_& m);
// Adds Report, ClassReport and RuleBreak to `m`.
void bind_report(pybind11::module_& m);

// The line without its newline; empty for an internal failure.
inline std::string bare_line(const std::string& line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

// `value` where it applies, else None: a field that a verdict or class does not have.
inline pybind11::object when(bool applies, const pybind11::object& value) {
  return applies ? value : pybind11::none();
}

}  // namespace amberlode::python

// Report, ClassReport and RuleBreak as Python classes; a value a class does not have is
// None, and so is every member of a group of figures the report does not hold. as_dict()
// is json.loads of the library's JSON, so the field names of the JSON have
// one source; the text, the JSON and the picture are made with the GIL released.
#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "bindings.h"
#include "convert.h"
#include "enums.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

// The command's exit status for a report Python holds: a report without a verdict raises
// MemoryError instead, so it is 0 or 1.
int command_status(const Report& report) {
  return report.verdict.kind == Verdict::Kind::pass ? 0 : 1;
}

std::string json_of(const Report& report) { return report_json(report, command_status(report)); }

// A vector as a new list. pybind11's own conversion turns a list that cannot be allocated
// into RuntimeError; here memory that runs out is MemoryError, as everywhere else.
template <typename T>
py::list list_of(const std::vector<T>& values) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(values.size()));
  if (list == nullptr) throw py::error_already_set();
  auto owned = py::reinterpret_steal<py::list>(list);
  for (size_t i = 0; i < values.size(); ++i) {
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), py::cast(values[i]).release().ptr());
  }
  return owned;
}

// A member's value in Python; a vector as list_of makes it.
template <typename T>
py::object to_python(const T& value) {
  return py::cast(value);
}
template <typename T>
py::object to_python(const std::vector<T>& values) {
  return list_of(values);
}

// A member of a group of figures: None when the report does not hold the group.
template <auto Field, Figures Group>
py::object held(const HeldReport& report) {
  if (!has_any_figures(report.figures, Group)) return py::none();
  return to_python(report.*Field);
}

template <typename Function>
std::string unlocked_text(const Report& report, Function function) {
  const py::gil_scoped_release unlocked;
  return function(report);
}

// The picture. A report made without the picture's figures is made again for them alone
// (on a worker, as a long call is), and drawn with the figures it holds.
std::string svg_of(const HeldReport& report) {
  if (has_any_figures(report.figures, Figures::picture) || report.analysis != Analysis::analysed ||
      !report.remake) {
    return unlocked_text(report, report_svg);
  }
  ReportOptions options = report.options;
  options.figures = Figures::picture;
  const Report pictured = report.remake(options);
  Report drawn = report;
  drawn.picture = pictured.picture;
  drawn.figures = drawn.figures | Figures::picture;
  return unlocked_text(drawn, report_svg);
}

}  // namespace

void bind_report(py::module_& m) {
  py::class_<ClassReport>(m, "ClassReport", "One class of the family, as the report sees it.")
      .def_readonly("number", &ClassReport::number, "From 1, in file order.")
      .def_readonly("modulus", &ClassReport::modulus, "n.")
      .def_readonly("residue", &ClassReport::residue,
                    "a, as given (the analysis takes it modulo n).")
      .def_readonly("private_count", &ClassReport::private_count,
                    "How many residues modulo L this class alone covers.")
      .def_property_readonly(
          "witness", [](const ClassReport& c) { return when(c.has_witness, from_u128(c.witness)); },
          "The smallest residue modulo L that this class alone covers; None when it covers "
          "none alone.")
      .def_property_readonly(
          "contained_in",
          [](const ClassReport& c) { return when(c.contained_in != 0, py::int_(c.contained_in)); },
          "The number of the first class of the family that contains this one, or None.")
      .def_readonly("shrinkable", &ClassReport::shrinkable,
                    "Whether the class can be replaced by the proper subclass shrink_residue "
                    "(mod shrink_modulus), which holds all its private residues.")
      .def_property_readonly(
          "shrink_residue",
          [](const ClassReport& c) { return when(c.has_witness, from_u128(c.shrink_residue)); },
          "The smallest private residue, modulo shrink_modulus; None without a witness.")
      .def_property_readonly(
          "shrink_modulus",
          [](const ClassReport& c) { return when(c.has_witness, from_u128(c.shrink_modulus)); },
          "gcd(L, the differences of the private residues), a multiple of the modulus; None "
          "without a witness.")
      .def("__repr__", [](const ClassReport& c) {
        return "<ClassReport " + std::to_string(c.number) + ": " + to_decimal(c.residue) +
               " (mod " + to_decimal(c.modulus) + ")>";
      });

  py::class_<RuleBreak>(m, "RuleBreak",
                        "A rule of the command that the family breaks, with every class that "
                        "breaks it.")
      .def_readonly("rule", &RuleBreak::rule, "The Rule broken.")
      .def_property_readonly(
          "classes", [](const RuleBreak& b) { return list_of(b.classes); },
          "The class numbers, from 1.")
      .def("__repr__", [](const RuleBreak& b) {
        return "<RuleBreak " + py::repr(py::cast(b.rule)).cast<std::string>() + " " +
               py::repr(py::cast(b.classes)).cast<std::string>() + ">";
      });

  py::class_<HeldReport>(m, "Report",
                         R"(The report of a family: its verdict, coverage, multiplicities,
each class's share, the inessential classes and an irredundant subfamily.

The attributes are plain values; as_dict() and to_json() give the same report as JSON,
to_svg() as a picture (shown by notebooks through _repr_svg_), str() as text.)")
      .def_readonly("verdict", &Report::verdict, "The Verdict, exactly the command's.")
      .def_property_readonly(
          "line", [](const HeldReport& r) { return bare_line(verdict_line(r.verdict)); },
          "The command's line for the verdict, without its newline.")
      .def_property_readonly(
          "status", [](const HeldReport& r) { return command_status(r); },
          "The command's exit status: 0 or 1.")
      .def_readonly("analysis", &Report::analysis,
                    "How far the report went beyond its verdict, as Analysis.")
      .def_property_readonly(
          "analysed", [](const HeldReport& r) { return r.analysis == Analysis::analysed; },
          "Whether the family was analysed (analysis is Analysis.ANALYSED); when False only "
          "the verdict is set.")
      .def_property_readonly(
          "too_costly", [](const HeldReport& r) { return r.analysis == Analysis::too_costly; },
          "Whether the analysis was left out because it would cost more than the work budget "
          "allows (analysis is Analysis.TOO_COSTLY; the verdict stands).")
      .def_property_readonly(
          "rule_breaks", [](const HeldReport& r) { return list_of(r.rule_breaks); },
          "Each rule the family breaks, as RuleBreak.")
      .def_readonly("count", &Report::count, "k, the number of classes.")
      .def_readonly("cutoff", &Report::cutoff, "x, the cutoff.")
      .def_readonly("period", &Report::period,
                    "L, the common period; also set when the family is not analysed because "
                    "L is above the period limit.")
      .def_readonly("least_modulus", &Report::least_modulus, "The least modulus.")
      .def_readonly("largest_modulus", &Report::largest_modulus, "The largest modulus.")
      .def_readonly("density_numerator", &Report::density_numerator,
                    "The sum of 1/n over the classes, reduced: its numerator.")
      .def_readonly("density_denominator", &Report::density_denominator,
                    "The sum of 1/n over the classes, reduced: its denominator.")
      .def_readonly("density_decimal", &Report::density_decimal,
                    "The sum of 1/n over the classes as a decimal.")
      .def_property_readonly("uncovered_count", held<&Report::uncovered_count, Figures::coverage>,
                             "How many residues modulo L are uncovered.")
      .def_property_readonly("covered_share", held<&Report::covered_share, Figures::coverage>,
                             "The share of residues modulo L that are covered.")
      .def_property_readonly("first_holes", held<&Report::first_holes, Figures::coverage>,
                             "The smallest uncovered residues, up to `holes`.")
      .def_property_readonly("hole_period", held<&Report::hole_period, Figures::coverage>,
                             "The least divisor d of L under whose addition the uncovered set is "
                             "invariant (1 when nothing is uncovered).")
      .def_property_readonly("hole_class_count", held<&Report::hole_class_count, Figures::coverage>,
                             "How many classes r (mod hole_period) the uncovered set is.")
      .def_property_readonly("hole_classes", held<&Report::hole_classes, Figures::coverage>,
                             "The residues r of those classes, smallest first, up to `holes`.")
      .def_property_readonly("multiplicity", held<&Report::multiplicity, Figures::coverage>,
                             "multiplicity[m] residues modulo L are covered exactly m times.")
      .def_property_readonly("max_multiplicity", held<&Report::max_multiplicity, Figures::coverage>,
                             "The largest multiplicity.")
      .def_property_readonly("exact", held<&Report::exact, Figures::coverage>,
                             "Whether every residue is covered exactly once.")
      .def_property_readonly("classes", held<&Report::classes, Figures::classes>,
                             "Each class, as ClassReport, in file order.")
      .def_property_readonly("inessential", held<&Report::inessential, Figures::classes>,
                             "Every class with no residue of its own.")
      .def_property_readonly("covers", held<&Report::covers, Figures::coverage>,
                             "Whether the family covers every residue.")
      .def_property_readonly(
          "irredundant", held<&Report::irredundant, Figures::subfamily>,
          "When the family covers: the class numbers of the irredundant subfamily "
          "left by dropping the first inessential class until none is left.")
      .def_property_readonly("irredundant_text",
                             held<&Report::irredundant_text, Figures::subfamily>,
                             "That subfamily as the text of a candidate file.")
      .def(
          "to_json", [](const HeldReport& r) { return unlocked_text(r, json_of); },
          "The report as JSON text (schema: doc/report-schema.json).")
      .def(
          "as_dict",
          [](const HeldReport& r) {
            return py::module_::import("json").attr("loads")(unlocked_text(r, json_of));
          },
          "The report as a dict: json.loads(to_json()), with the schema's field names.")
      .def("to_svg", svg_of, "The report as an SVG picture.")
      .def(
          "summary", [](const HeldReport& r) { return unlocked_text(r, report_summary); },
          "The report as aligned text for people, the verdict line first.")
      .def("_repr_svg_", svg_of, "The SVG picture, for notebooks.")
      .def("__str__", [](const HeldReport& r) { return unlocked_text(r, report_summary); })
      .def("__repr__", [](const HeldReport& r) {
        return "<Report " + bare_line(verdict_line(r.verdict)) + ">";
      });
}

}  // namespace amberlode::python

// Verdict as a Python class: true on a pass, its str() the command's line, picklable; a
// field that does not apply to the verdict is None.
#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

#include <string>

#include "bindings.h"
#include "convert.h"
#include "enums.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

// Every field, in declaration order: the pickled state, and what equal verdicts share.
py::tuple state(const Verdict& v) {
  return py::make_tuple(v.kind, v.rule, v.reason, v.count, v.cutoff, v.period, v.class_number,
                        v.residue);
}

// The verdicts that carry the period: a pass, and the rules that found it and decided on it.
bool has_period(const Verdict& v) {
  return v.kind == Verdict::Kind::pass || v.rule == Verdict::Rule::uncovered ||
         v.rule == Verdict::Rule::not_minimal || v.rule == Verdict::Rule::too_costly;
}

bool same_verdict(const Verdict& a, const Verdict& b) {
  return a.kind == b.kind && a.rule == b.rule && a.reason == b.reason && a.count == b.count &&
         a.cutoff == b.cutoff && a.period == b.period && a.class_number == b.class_number &&
         a.residue == b.residue;
}

}  // namespace

void bind_verdict(py::module_& m) {
  py::class_<Verdict> verdict(m, "Verdict", R"(The verdict on one candidate, exactly the command's.

True when the candidate passed. ``str()`` and ``line`` give the line the command prints,
``repr()`` the same line as ``<Verdict ...>``. The numbers are exact Python ints; a field
that does not apply to the verdict is None.)");
  verdict.attr("Kind") = m.attr("Kind");
  verdict.attr("Rule") = m.attr("Rule");
  verdict.def_readonly("kind", &Verdict::kind, "Kind.PASS or Kind.FAIL.")
      .def_readonly("rule", &Verdict::rule, "The Rule that decided; Rule.NONE for a pass.")
      .def_readonly("reason", &Verdict::reason,
                    "For a FAIL the text the command prints behind \"FAIL: \"; else empty.")
      .def_property_readonly(
          "line", [](const Verdict& v) { return bare_line(verdict_line(v)); },
          "The line the command prints for this verdict, without its newline.")
      .def_property_readonly(
          "count",
          [](const Verdict& v) { return when(v.kind == Verdict::Kind::pass, py::int_(v.count)); },
          "k, the number of classes, on a pass; else None.")
      .def_property_readonly(
          "cutoff",
          [](const Verdict& v) { return when(v.kind == Verdict::Kind::pass, from_u128(v.cutoff)); },
          "x, the cutoff, on a pass; else None.")
      .def_property_readonly(
          "period", [](const Verdict& v) { return when(has_period(v), from_u128(v.period)); },
          "L, the common period: on a pass, and with Rule.UNCOVERED, Rule.NOT_MINIMAL and "
          "Rule.TOO_COSTLY; else None.")
      .def_property_readonly(
          "class_number",
          [](const Verdict& v) { return when(v.class_number != 0, py::int_(v.class_number)); },
          "The class the rule concerns, numbered from 1 in file order; None when the rule "
          "concerns no class.")
      .def_property_readonly(
          "residue",
          [](const Verdict& v) {
            return when(v.rule == Verdict::Rule::uncovered, from_u128(v.residue));
          },
          "With Rule.UNCOVERED: the smallest uncovered residue modulo period; else None.")
      .def("__bool__", [](const Verdict& v) { return v.kind == Verdict::Kind::pass; })
      .def("__str__", [](const Verdict& v) { return bare_line(verdict_line(v)); })
      .def("__repr__",
           [](const Verdict& v) { return "<Verdict " + bare_line(verdict_line(v)) + ">"; })
      .def(
          "__eq__",
          [](const Verdict& a, const py::object& b) -> py::object {
            if (!py::isinstance<Verdict>(b))
              return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(same_verdict(a, b.cast<const Verdict&>()));
          },
          py::is_operator())
      .def("__hash__", [](const Verdict& v) { return py::hash(state(v)); })
      .def(py::pickle([](const Verdict& v) { return state(v); },
                      [](const py::tuple& t) {
                        if (t.size() != 8) throw py::value_error("not the state of a Verdict");
                        Verdict v;
                        v.kind = t[0].cast<Verdict::Kind>();
                        v.rule = t[1].cast<Verdict::Rule>();
                        v.reason = t[2].cast<std::string>();
                        v.count = t[3].cast<uint64_t>();
                        v.cutoff = t[4].cast<u128>();
                        v.period = t[5].cast<u128>();
                        v.class_number = t[6].cast<uint64_t>();
                        v.residue = t[7].cast<u128>();
                        return v;
                      }));
}

}  // namespace amberlode::python

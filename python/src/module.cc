// The extension module amberlode._core: the checks and the report of the C++ library, with
// Python values in and out. The GIL is released while the library works, so threads check
// in parallel. A FAIL is a value; an internal failure (memory ran out) raises MemoryError.
#include <Python.h>
#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "enums.h"
#include "family.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

constexpr u128 U64_MAX = UINT64_MAX;

// The verdict, or MemoryError when no verdict was reached.
Verdict decided(Verdict verdict) {
  if (verdict.kind == Verdict::Kind::internal) {
    PyErr_SetString(PyExc_MemoryError, verdict.reason.c_str());
    throw py::error_already_set();
  }
  return verdict;
}

// The line without its newline; empty for an internal failure.
std::string bare_line(const std::string& line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

uint64_t to_u64(const py::object& value, const char* what) {
  const u128 v = to_u128(value.ptr(), what);
  if (v > U64_MAX) throw py::value_error(std::string(what) + " must be below 2**64");
  return static_cast<uint64_t>(v);
}

// The check's limits from the keyword arguments; none when both are left out, so that the
// command's own limits apply.
std::optional<CheckOptions> check_options(const py::object& period_limit,
                                          const py::object& work_budget) {
  if (period_limit.is_none() && work_budget.is_none()) return std::nullopt;
  CheckOptions options;
  if (!period_limit.is_none()) {
    options.period_limit = to_u128(period_limit.ptr(), "period_limit");
    if (options.period_limit == 0 || options.period_limit > U64_MAX) {
      throw py::value_error("period_limit must be between 1 and 2**64 - 1");
    }
  }
  if (!work_budget.is_none()) options.work_budget = to_u64(work_budget, "work_budget");
  return options;
}

ReportOptions report_options(const py::object& holes) {
  ReportOptions options;
  options.holes = to_u64(holes, "holes");
  return options;
}

Verdict run_text(std::string_view bytes, const std::optional<CheckOptions>& options) {
  return options ? check_text(bytes, *options) : check_text(bytes);
}

Verdict run_classes(u128 cutoff, std::span<const ResidueClass> classes,
                    const std::optional<CheckOptions>& options) {
  return options ? check_classes(cutoff, classes, *options) : check_classes(cutoff, classes);
}

Verdict py_check_text(const py::object& text, const py::object& period_limit,
                      const py::object& work_budget) {
  const CandidateText candidate(text);
  const std::optional<CheckOptions> options = check_options(period_limit, work_budget);
  Verdict verdict;
  {
    const py::gil_scoped_release unlocked;
    verdict = run_text(candidate.bytes(), options);
  }
  return decided(std::move(verdict));
}

Verdict py_check_classes(const py::object& cutoff, const py::object& classes,
                         const py::object& period_limit, const py::object& work_budget) {
  const u128 x = to_u128(cutoff.ptr(), "cutoff");
  std::vector<ResidueClass> family;
  append_family(classes, &family);
  const std::optional<CheckOptions> options = check_options(period_limit, work_budget);
  Verdict verdict;
  {
    const py::gil_scoped_release unlocked;
    verdict = run_classes(x, family, options);
  }
  return decided(std::move(verdict));
}

// One family of a batch, converted while the GIL is held.
struct Job {
  std::optional<CandidateText> text;
  u128 cutoff = 0;
  std::vector<ResidueClass> classes;
};

// Converts the family numbered `number` (from 1): a candidate text or a (cutoff, classes)
// pair. Errors name the family.
Job make_job(const py::object& family, size_t number) {
  const std::string where = "family " + std::to_string(number);
  Job job;
  try {
    if (CandidateText::accepts(family)) {
      job.text.emplace(family);
      return job;
    }
    if (!PySequence_Check(family.ptr()) || PySequence_Size(family.ptr()) != 2) {
      PyErr_Clear();
      throw py::type_error("must be a candidate text or a (cutoff, classes) pair, not " +
                           std::string(Py_TYPE(family.ptr())->tp_name));
    }
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(family);
    job.cutoff = to_u128(py::object(pair[0]).ptr(), "cutoff");
    append_family(pair[1], &job.classes);
  } catch (py::type_error& e) {
    throw py::type_error(where + ": " + e.what());
  } catch (py::value_error& e) {
    throw py::value_error(where + ": " + e.what());
  }
  return job;
}

py::list py_check_many(const py::object& families, const py::object& period_limit,
                       const py::object& work_budget) {
  const std::optional<CheckOptions> options = check_options(period_limit, work_budget);
  const py::iterator it = py::iter(families);
  py::list verdicts;
  // Families are converted and checked in batches: the GIL is released once per batch, and
  // a long iterable is never held in memory whole.
  constexpr size_t BATCH_JOBS = 256;
  constexpr size_t BATCH_CLASSES = size_t{1} << 16;
  std::vector<Job> batch;
  std::vector<Verdict> results;
  size_t number = 0;
  bool more = true;
  while (more) {
    batch.clear();
    size_t classes = 0;
    while (batch.size() < BATCH_JOBS && classes < BATCH_CLASSES) {
      PyObject* next = PyIter_Next(it.ptr());
      if (next == nullptr) {
        if (PyErr_Occurred() != nullptr) throw py::error_already_set();
        more = false;
        break;
      }
      const py::object family = py::reinterpret_steal<py::object>(next);
      batch.push_back(make_job(family, ++number));
      classes += batch.back().text ? batch.back().text->bytes().size() / 4 + 1
                                   : batch.back().classes.size() + 1;
    }
    results.clear();
    {
      const py::gil_scoped_release unlocked;
      for (const Job& job : batch) {
        results.push_back(job.text ? run_text(job.text->bytes(), options)
                                   : run_classes(job.cutoff, job.classes, options));
      }
    }
    for (Verdict& verdict : results) verdicts.append(py::cast(decided(std::move(verdict))));
  }
  return verdicts;
}

Report decided_report(Report report) {
  decided(report.verdict);
  return report;
}

Report py_report_text(const py::object& text, const py::object& holes) {
  const CandidateText candidate(text);
  const ReportOptions options = report_options(holes);
  Report report;
  {
    const py::gil_scoped_release unlocked;
    report = report_text(candidate.bytes(), options);
  }
  return decided_report(std::move(report));
}

Report py_report_classes(const py::object& cutoff, const py::object& classes,
                         const py::object& holes) {
  const u128 x = to_u128(cutoff.ptr(), "cutoff");
  std::vector<ResidueClass> family;
  append_family(classes, &family);
  const ReportOptions options = report_options(holes);
  Report report;
  {
    const py::gil_scoped_release unlocked;
    report = report_classes(x, family, options);
  }
  return decided_report(std::move(report));
}

template <typename Function>
std::string unlocked_text(const Report& report, Function function) {
  const py::gil_scoped_release unlocked;
  return function(report);
}

bool same_verdict(const Verdict& a, const Verdict& b) {
  return a.kind == b.kind && a.rule == b.rule && a.reason == b.reason && a.count == b.count &&
         a.cutoff == b.cutoff && a.period == b.period && a.class_number == b.class_number &&
         a.residue == b.residue;
}

void bind_verdict(py::module_& m) {
  py::class_<Verdict> verdict(m, "Verdict", R"(The verdict on one candidate, exactly the command's.

True when the candidate passed. ``repr()`` and ``line`` give the line the command prints.
The numbers are exact Python ints; a field that does not apply to the verdict is 0.)");
  verdict.attr("Kind") = m.attr("Kind");
  verdict.attr("Rule") = m.attr("Rule");
  verdict.def_readonly("kind", &Verdict::kind, "Kind.PASS or Kind.FAIL.")
      .def_readonly("rule", &Verdict::rule, "The Rule that decided; Rule.NONE for a pass.")
      .def_readonly("reason", &Verdict::reason,
                    "For a FAIL the text the command prints behind \"FAIL: \"; else empty.")
      .def_property_readonly(
          "line", [](const Verdict& v) { return bare_line(verdict_line(v)); },
          "The line the command prints for this verdict, without its newline.")
      .def_readonly("count", &Verdict::count, "k, the number of classes (on a pass).")
      .def_readonly("cutoff", &Verdict::cutoff, "x, the cutoff (on a pass).")
      .def_readonly("period", &Verdict::period,
                    "L, the common period: on a pass, and with Rule.UNCOVERED and "
                    "Rule.NOT_MINIMAL.")
      .def_readonly("class_number", &Verdict::class_number,
                    "The class the rule concerns, numbered from 1 in file order; 0 when the "
                    "rule concerns no class.")
      .def_readonly("residue", &Verdict::residue,
                    "With Rule.UNCOVERED: the smallest uncovered residue modulo period.")
      .def("__bool__", [](const Verdict& v) { return v.kind == Verdict::Kind::pass; })
      .def("__repr__", [](const Verdict& v) { return bare_line(verdict_line(v)); })
      .def(
          "__eq__",
          [](const Verdict& a, const py::object& b) -> py::object {
            if (!py::isinstance<Verdict>(b))
              return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(same_verdict(a, b.cast<const Verdict&>()));
          },
          py::is_operator())
      .def(py::pickle(
          [](const Verdict& v) {
            return py::make_tuple(v.kind, v.rule, v.reason, v.count, v.cutoff, v.period,
                                  v.class_number, v.residue);
          },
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

void bind_report(py::module_& m) {
  py::class_<ClassReport>(m, "ClassReport", "One class of the family, as the report sees it.")
      .def_readonly("number", &ClassReport::number, "From 1, in file order.")
      .def_readonly("modulus", &ClassReport::modulus, "n.")
      .def_readonly("residue", &ClassReport::residue,
                    "a, as given (the analysis takes it modulo n).")
      .def_readonly("private_count", &ClassReport::private_count,
                    "How many residues modulo L this class alone covers.")
      .def_readonly("has_witness", &ClassReport::has_witness,
                    "Whether the class covers a residue alone.")
      .def_readonly("witness", &ClassReport::witness,
                    "The smallest residue modulo L that this class alone covers.")
      .def_readonly("contained_in", &ClassReport::contained_in,
                    "The first class of the family that contains this one, or 0.")
      .def_readonly("shrinkable", &ClassReport::shrinkable,
                    "Whether the class can be replaced by the proper subclass shrink_residue "
                    "(mod shrink_modulus), which holds all its private residues.")
      .def_readonly("shrink_residue", &ClassReport::shrink_residue,
                    "The smallest private residue, modulo shrink_modulus.")
      .def_readonly("shrink_modulus", &ClassReport::shrink_modulus,
                    "gcd(L, the differences of the private residues).")
      .def("__repr__", [](const ClassReport& c) {
        return "<ClassReport " + std::to_string(c.number) + ": " + to_decimal(c.residue) +
               " (mod " + to_decimal(c.modulus) + ")>";
      });

  py::class_<RuleBreak>(m, "RuleBreak",
                        "A rule of the command that the family breaks, with every class that "
                        "breaks it.")
      .def_readonly("rule", &RuleBreak::rule, "The Rule broken.")
      .def_readonly("classes", &RuleBreak::classes, "The class numbers, from 1.")
      .def("__repr__", [](const RuleBreak& b) {
        return "<RuleBreak " + py::repr(py::cast(b.rule)).cast<std::string>() + " " +
               py::repr(py::cast(b.classes)).cast<std::string>() + ">";
      });

  py::class_<Report>(m, "Report", R"(The report of a family: its verdict, coverage, multiplicities,
each class's share, the inessential classes and an irredundant subfamily.

The attributes are plain values; as_dict() and to_json() give the same report as JSON,
to_svg() as a picture (shown by notebooks through _repr_svg_), str() as text.)")
      .def_readonly("verdict", &Report::verdict, "The Verdict, exactly the command's.")
      .def_property_readonly(
          "line", [](const Report& r) { return bare_line(r.line); },
          "The command's line for the verdict, without its newline.")
      .def_readonly("status", &Report::status, "The command's exit status: 0 or 1.")
      .def_readonly("analysed", &Report::analysed,
                    "Whether the family was analysed; when False only the verdict is set.")
      .def_readonly("rule_breaks", &Report::rule_breaks,
                    "Each rule the family breaks, as RuleBreak.")
      .def_readonly("count", &Report::count, "k, the number of classes.")
      .def_readonly("cutoff", &Report::cutoff, "x, the cutoff.")
      .def_readonly("period", &Report::period, "L, the common period.")
      .def_readonly("least_modulus", &Report::least_modulus, "The least modulus.")
      .def_readonly("largest_modulus", &Report::largest_modulus, "The largest modulus.")
      .def_readonly("density_numerator", &Report::density_numerator,
                    "The sum of 1/n over the classes, reduced: its numerator.")
      .def_readonly("density_denominator", &Report::density_denominator,
                    "The sum of 1/n over the classes, reduced: its denominator.")
      .def_readonly("density_decimal", &Report::density_decimal,
                    "The sum of 1/n over the classes as a decimal.")
      .def_readonly("uncovered_count", &Report::uncovered_count,
                    "How many residues modulo L are uncovered.")
      .def_readonly("covered_share", &Report::covered_share,
                    "The share of residues modulo L that are covered.")
      .def_readonly("first_holes", &Report::first_holes,
                    "The smallest uncovered residues, up to `holes`.")
      .def_readonly("hole_period", &Report::hole_period,
                    "The least divisor d of L under whose addition the uncovered set is "
                    "invariant (1 when nothing is uncovered).")
      .def_readonly("hole_class_count", &Report::hole_class_count,
                    "How many classes r (mod hole_period) the uncovered set is.")
      .def_readonly("hole_classes", &Report::hole_classes,
                    "The residues r of those classes, smallest first, up to `holes`.")
      .def_readonly("multiplicity", &Report::multiplicity,
                    "multiplicity[m] residues modulo L are covered exactly m times.")
      .def_readonly("max_multiplicity", &Report::max_multiplicity, "The largest multiplicity.")
      .def_readonly("exact", &Report::exact, "Whether every residue is covered exactly once.")
      .def_readonly("classes", &Report::classes, "Each class, as ClassReport, in file order.")
      .def_readonly("inessential", &Report::inessential, "Every class with no residue of its own.")
      .def_readonly("covers", &Report::covers, "Whether the family covers every residue.")
      .def_readonly("irredundant", &Report::irredundant,
                    "When the family covers: the class numbers of the irredundant subfamily "
                    "left by dropping the first inessential class until none is left.")
      .def_readonly("irredundant_text", &Report::irredundant_text,
                    "That subfamily as the text of a candidate file.")
      .def(
          "to_json", [](const Report& r) { return unlocked_text(r, report_json); },
          "The report as JSON text (schema: doc/report-schema.json).")
      .def(
          "as_dict",
          [](const Report& r) {
            return py::module_::import("json").attr("loads")(unlocked_text(r, report_json));
          },
          "The report as a dict: json.loads(to_json()), with the schema's field names.")
      .def(
          "to_svg", [](const Report& r) { return unlocked_text(r, report_svg); },
          "The report as an SVG picture.")
      .def(
          "summary", [](const Report& r) { return unlocked_text(r, report_summary); },
          "The report as aligned text for people, the verdict line first.")
      .def(
          "_repr_svg_",
          [](const Report& r) -> py::object {
            std::string svg = unlocked_text(r, report_svg);
            if (svg.empty()) return py::none();
            return py::str(svg);
          },
          "The SVG picture, for notebooks.")
      .def("__str__", [](const Report& r) { return unlocked_text(r, report_summary); })
      .def("__repr__",
           [](const Report& r) { return "<amberlode.Report " + bare_line(r.line) + ">"; });
}

}  // namespace

}  // namespace amberlode::python

PYBIND11_MODULE(_core, m) {
  namespace ap = amberlode::python;
  m.doc() = "The compiled part of amberlode; import amberlode instead.";
  m.attr("__version__") = AMBERLODE_PYTHON_VERSION;

  const py::module_ enums = py::module_::import("amberlode._enums");
  ap::load_enums(enums);
  m.attr("Kind") = enums.attr("Kind");
  m.attr("Rule") = enums.attr("Rule");
  ap::bind_verdict(m);
  ap::bind_report(m);

  const auto text = py::arg("text");
  const auto cutoff = py::arg("cutoff");
  const auto classes = py::arg("classes");
  const auto period_limit = py::arg("period_limit") = py::none();
  const auto work_budget = py::arg("work_budget") = py::none();
  const auto holes = py::arg("holes") = py::int_(10);

  m.def("check_text", &ap::py_check_text, text, py::kw_only(), period_limit, work_budget,
        R"(Checks the text of a candidate file (str or bytes) and returns its Verdict.

The text is whitespace-separated decimal fields: the cutoff x, the count k, then the
modulus and residue of each class. Bytes that are not UTF-8 fail with the reason
"stream did not contain valid UTF-8". period_limit (at most 2**64 - 1) and work_budget
change the limits of the check; left out, they are the command's.)");
  m.def("check_classes", &ap::py_check_classes, cutoff, classes, py::kw_only(), period_limit,
        work_budget,
        R"(Checks the family `classes`, (modulus, residue) pairs, with cutoff `cutoff`.

The verdict is the command's for the file "cutoff k n_1 a_1 ... n_k a_k". Integers are
taken through __index__; floats raise TypeError, negative numbers and numbers of 2**128
and above ValueError.)");
  m.def("check_many", &ap::py_check_many, py::arg("families"), py::kw_only(), period_limit,
        work_budget,
        R"(Checks each family of an iterable and returns the list of their Verdicts.

Each family is a candidate text (as for check_text) or a (cutoff, classes) pair (as for
check_classes). The iterable is read in batches, each checked with the GIL released.)");
  m.def("report_text", &ap::py_report_text, text, py::kw_only(), holes,
        R"(The Report of the text of a candidate file (str or bytes).

holes caps how many holes and hole classes are listed (default 10).)");
  m.def("report_classes", &ap::py_report_classes, cutoff, classes, py::kw_only(), holes,
        R"(The Report of the family `classes`, (modulus, residue) pairs, with cutoff `cutoff`.

holes caps how many holes and hole classes are listed (default 10).)");
}

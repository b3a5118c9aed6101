// The extension module amberlode._core: the checks and the report of the C++ library, with
// Python values in and out. The GIL is released while the library works, so threads check
// in parallel. A FAIL is a value; an internal failure (memory ran out) raises MemoryError.
#include <Python.h>
#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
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

// The report, or MemoryError when no verdict was reached or the analysis ran out of memory
// (the command ends with status 101 then too).
Report decided_report(Report report) {
  decided(report.verdict);
  if (report.out_of_memory) {
    PyErr_SetString(PyExc_MemoryError, "out of memory while analysing the family");
    throw py::error_already_set();
  }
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

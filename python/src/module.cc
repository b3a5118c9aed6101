// The extension module amberlode._core: the checks, the report and the certificates of the
// C++ library, with Python values in and out. A FAIL is a value; a verdict without a
// certificate raises ValueError from the certificate calls; an internal failure (memory ran
// out) raises MemoryError. Every call runs on the calling thread with the GIL released, so other
// Python threads run meanwhile; a long one stops for a signal handler that raises, whose
// exception it raises (KeyboardInterrupt for Ctrl-C; interrupt.h). check_many checks on
// several workers.
#include <Python.h>
#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "batch.h"
#include "bindings.h"
#include "convert.h"
#include "enums.h"
#include "family.h"
#include "interrupt.h"
#include "options.h"
#include "search.h"
#include "search_state.h"
#include "worker.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

// The verdict, the exception of the signal handler that stopped the call, or MemoryError
// when no verdict was reached.
Verdict decided(Verdict verdict) {
  if (verdict.kind == Verdict::Kind::internal) {
    if (verdict.reason == CANCELLED_REASON) raise_cancelled();
    PyErr_SetString(PyExc_MemoryError, verdict.reason.c_str());
    throw py::error_already_set();
  }
  return verdict;
}

// The report, or MemoryError when no verdict was reached or the analysis ran out of memory
// (the command ends with status 101 then too).
Report decided(Report report) {
  decided(report.verdict);
  if (report.analysis == Analysis::out_of_memory) {
    PyErr_SetString(PyExc_MemoryError, "out of memory while analysing the family");
    throw py::error_already_set();
  }
  return report;
}

// The certificate, or the exception for its absence: MemoryError when no verdict was
// reached or memory ran out, ValueError with the library's reason when the verdict has no
// certificate or it would cost more than the work budget, RuntimeError when the producer
// contradicted the check (a defect, which the library refuses to write down). `what`
// names the product in the messages.
Certificate decided_as(Certificate certificate, const std::string& what) {
  decided(certificate.verdict);
  switch (certificate.status) {
    case Certificate::Status::produced:
      return certificate;
    case Certificate::Status::out_of_memory:
      PyErr_SetString(PyExc_MemoryError, ("out of memory while making the " + what).c_str());
      break;
    case Certificate::Status::internal:
      PyErr_SetString(PyExc_RuntimeError, (what + ": " + certificate.reason).c_str());
      break;
    case Certificate::Status::no_certificate:
      PyErr_SetString(PyExc_ValueError, ("no " + what + ": " + certificate.reason + " (" +
                                         bare_line(verdict_line(certificate.verdict)) + ")")
                                            .c_str());
      break;
    case Certificate::Status::too_costly:
    case Certificate::Status::bad_leaf_bound:
      PyErr_SetString(PyExc_ValueError, ("no " + what + ": " + certificate.reason).c_str());
      break;
  }
  throw py::error_already_set();
}

Certificate decided(Certificate certificate) {
  return decided_as(std::move(certificate), "certificate");
}

// The Coq proof of a verdict: made and refused as a certificate is, and named a proof.
struct CoqProof {
  Certificate made;
};

CoqProof decided(CoqProof proof) { return {decided_as(std::move(proof.made), "proof")}; }

// `call(options)` on this thread with the GIL released, stopped by a signal handler that
// raises (interrupt.h).
template <typename Result, typename Options, typename Call>
Result run(Options options, Call call) {
  options.cancel = signal_hook();
  Result result;
  {
    const py::gil_scoped_release unlocked;
    result = call(options);
  }
  return decided(std::move(result));
}

struct Family {
  u128 cutoff = 0;
  std::vector<ResidueClass> classes;
};

Family owned_family(const py::handle& cutoff, const py::handle& classes) {
  Family family;
  family.cutoff = to_u128(cutoff.ptr(), "cutoff");
  append_family(classes, &family.classes);
  return family;
}

// A str or bytes is read in place, any other buffer from a copy (family.h): no Python
// code that runs during the call, a signal handler included, can change what it reads.
Verdict py_check_text(const py::object& text, const py::object& period_limit,
                      const py::object& work_budget) {
  const CandidateText bytes(text);
  return run<Verdict>(check_options(period_limit, work_budget),
                      [&](const CheckOptions& o) { return check_text(bytes.bytes(), o); });
}

Verdict py_check_classes(const py::object& cutoff, const py::object& classes,
                         const py::object& period_limit, const py::object& work_budget) {
  const Family family = owned_family(cutoff, classes);
  return run<Verdict>(check_options(period_limit, work_budget), [&](const CheckOptions& o) {
    return check_classes(family.cutoff, family.classes, o);
  });
}

size_t threads_value(const py::object& threads) {
  if (threads.is_none()) {
    return py::len(py::module_::import("os").attr("sched_getaffinity")(0));
  }
  static_assert(SIZE_MAX == UINT64_MAX);  // the message names the bound
  return static_cast<size_t>(
      option_value(threads.ptr(), "threads", 1, SIZE_MAX, "between 1 and 2**64 - 1"));
}

py::list py_check_many(const py::object& families, const py::object& period_limit,
                       const py::object& work_budget, const py::object& threads) {
  const CheckOptions options = check_options(period_limit, work_budget);
  return check_many(families, options, threads_value(threads));
}

// The report of `input` under `options`, held with the way to make it again (for a picture)
// from the same input.
template <typename Input, typename Call>
HeldReport held_report(const ReportOptions& options, Input input, Call call) {
  auto shared = std::make_shared<const Input>(std::move(input));
  auto again = [shared, call](const ReportOptions& o) {
    return run<Report>(o, [&](const ReportOptions& p) { return call(*shared, p); });
  };
  Report report = again(options);
  return HeldReport(std::move(report), options, again);
}

HeldReport py_report_text(const py::object& text, const py::object& holes,
                          const py::object& period_limit, const py::object& work_budget,
                          const py::object& figures) {
  const ReportOptions options = report_options(holes, period_limit, work_budget, figures);
  return held_report(
      options, CandidateText(text),
      [](const CandidateText& b, const ReportOptions& o) { return report_text(b.bytes(), o); });
}

HeldReport py_report_classes(const py::object& cutoff, const py::object& classes,
                             const py::object& holes, const py::object& period_limit,
                             const py::object& work_budget, const py::object& figures) {
  Family family = owned_family(cutoff, classes);
  const ReportOptions options = report_options(holes, period_limit, work_budget, figures);
  return held_report(options, std::move(family), [](const Family& f, const ReportOptions& o) {
    return report_classes(f.cutoff, f.classes, o);
  });
}

std::string py_certificate_text(const py::object& text, const py::object& period_limit,
                                const py::object& work_budget, const py::object& leaf_bound) {
  const CandidateText bytes(text);
  return run<Certificate>(
             certificate_options(period_limit, work_budget, leaf_bound),
             [&](const CertificateOptions& o) { return certificate_text(bytes.bytes(), o); })
      .text;
}

std::string py_certificate_classes(const py::object& cutoff, const py::object& classes,
                                   const py::object& period_limit, const py::object& work_budget,
                                   const py::object& leaf_bound) {
  const Family family = owned_family(cutoff, classes);
  return run<Certificate>(certificate_options(period_limit, work_budget, leaf_bound),
                          [&](const CertificateOptions& o) {
                            return certificate_classes(family.cutoff, family.classes, o);
                          })
      .text;
}

// The theorem of a Coq proof names the period limit: a proof is made under the caller's.
std::string py_coq_text(const py::object& text, const py::object& period_limit,
                        const py::object& work_budget) {
  const CandidateText bytes(text);
  const CertificateOptions options =
      certificate_options(period_limit, work_budget, py::int_(CertificateOptions{}.leaf_bound));
  return run<CoqProof>(
             options,
             [&](const CertificateOptions& o) { return CoqProof{coq_text(bytes.bytes(), o)}; })
      .made.text;
}

std::string py_certificate_coq(const py::object& cutoff, const py::object& classes,
                               const py::object& period_limit, const py::object& work_budget) {
  const Family family = owned_family(cutoff, classes);
  const CertificateOptions options =
      certificate_options(period_limit, work_budget, py::int_(CertificateOptions{}.leaf_bound));
  return run<CoqProof>(options,
                       [&](const CertificateOptions& o) {
                         return CoqProof{coq_classes(family.cutoff, family.classes, o)};
                       })
      .made.text;
}

}  // namespace

}  // namespace amberlode::python

PYBIND11_MODULE(_core, m) {
  namespace ap = amberlode::python;
  m.doc() = "The compiled part of amberlode; import amberlode instead.";
  m.attr("__version__") = AMBERLODE_PYTHON_VERSION;

  const py::module_ enums = py::module_::import("amberlode._enums");
  ap::load_enums(enums);
  ap::wait_for_workers_at_exit();
  // The importing thread, usually the only one, converts the results: an exception raised
  // there when memory runs out must find its runtime state allocated.
  ap::claim_thread_locals();
  ap::note_main_thread();
  m.attr("Kind") = enums.attr("Kind");
  m.attr("Analysis") = enums.attr("Analysis");
  m.attr("Rule") = enums.attr("Rule");
  m.attr("Figures") = enums.attr("Figures");
  ap::bind_verdict(m);
  ap::bind_report(m);
  ap::bind_search_state(m);
  ap::bind_search(m);

  const auto text = py::arg("text");
  const auto cutoff = py::arg("cutoff");
  const auto classes = py::arg("classes");
  const auto period_limit = py::arg("period_limit") = py::none();
  const auto work_budget = py::arg("work_budget") = py::none();
  const size_t default_holes = amberlode::ReportOptions{}.holes;
  const auto holes = py::arg("holes") = py::int_(default_holes);
  const auto figures = py::arg("figures") = ap::default_figures();
  const auto leaf_bound = py::arg("leaf_bound") =
      py::int_(amberlode::CertificateOptions{}.leaf_bound);
  const std::string certificate_doc = R"(

A pass, an uncovered residue (the check's smallest hole) and a class without a residue of
its own (the check's first such class) have a certificate, in format version 1 ("covcert
1"), which tools/amberlode-verify-certificate checks; the same family and leaf bound
always give the same text. Every other verdict raises ValueError, naming the verdict, and
so does a certificate that would cost more than work_budget; an internal failure raises
MemoryError. period_limit and work_budget are the check's (the certificate is made under
the verdict's limits); a proof node whose period is at most leaf_bound (1 to 2**20,
default 65536) lists its residues.)";
  const std::string report_keywords =
      "\n\nholes caps how many holes and hole classes are listed (default " +
      std::to_string(default_holes) +
      "); period_limit and work_budget are the check's; figures (amberlode.Figures, default "
      "Figures.DEFAULT: every group but the picture's, which to_svg() computes when it "
      "draws) names the groups of figures to compute; the attributes of a group not "
      "computed are None.";

  m.def("check_text", &ap::py_check_text, text, py::kw_only(), period_limit, work_budget,
        R"(Checks the text of a candidate file (str or bytes) and returns its Verdict.

The text is whitespace-separated decimal fields: the cutoff x, the count k, then the
modulus and residue of each class. Bytes that are not UTF-8 fail with the reason
"stream did not contain valid UTF-8". period_limit (1 to 2**64 - 1) and work_budget
change the limits of the check; left out, they are the command's.)");
  m.def("check_classes", &ap::py_check_classes, cutoff, classes, py::kw_only(), period_limit,
        work_budget,
        R"(Checks the family `classes`, (modulus, residue) pairs, with cutoff `cutoff`.

The verdict is the command's for the file "cutoff k n_1 a_1 ... n_k a_k". Integers are
taken through __index__; floats and bools raise TypeError, negative numbers ValueError,
numbers of 2**128 and above OverflowError.)");
  m.def("check_many", &ap::py_check_many, py::arg("families"), py::kw_only(), period_limit,
        work_budget, py::arg("threads") = py::none(),
        R"(Checks each family of an iterable and returns the list of their Verdicts, in order.

Each family is a candidate text (as for check_text) or a (cutoff, classes) pair (as for
check_classes). The iterable is read on the calling thread while up to `threads` worker
threads check, with the GIL released; left out, threads is the number of CPUs the process
may use, len(os.sched_getaffinity(0)).)");
  m.def("report_text", &ap::py_report_text, text, py::kw_only(), holes, period_limit, work_budget,
        figures,
        ("The Report of the text of a candidate file (str or bytes)." + report_keywords).c_str());
  m.def("report_classes", &ap::py_report_classes, cutoff, classes, py::kw_only(), holes,
        period_limit, work_budget, figures,
        ("The Report of the family `classes`, (modulus, residue) pairs, with cutoff `cutoff`." +
         report_keywords)
            .c_str());
  m.def("certificate_text", &ap::py_certificate_text, text, py::kw_only(), period_limit,
        work_budget, leaf_bound,
        ("The certificate (str) of the verdict on the text of a candidate file (str or bytes)." +
         certificate_doc)
            .c_str());
  m.def("certificate_classes", &ap::py_certificate_classes, cutoff, classes, py::kw_only(),
        period_limit, work_budget, leaf_bound,
        ("The certificate (str) of the verdict on the family `classes`, (modulus, residue) "
         "pairs, with cutoff `cutoff`." +
         certificate_doc)
            .c_str());
  const std::string coq_doc = R"(

The text of a .v file whose theorem `verdict` states the verdict about the family, printed
in file order, with the definitions of the Coq library in coq/ (installed under
share/amberlode/coq), and proves it: coqc checks it, and tools/amberlode-verify-certificate
--coq confirms that its family is the candidate's. The verdicts that have a certificate
have one; every other verdict raises ValueError, naming the verdict, and so does a proof
that would cost more than work_budget; an internal failure raises MemoryError.
period_limit and work_budget are the check's.)";
  m.def("coq_text", &ap::py_coq_text, text, py::kw_only(), period_limit, work_budget,
        ("The Coq proof (str) of the verdict on the text of a candidate file (str or bytes)." +
         coq_doc)
            .c_str());
  m.def("certificate_coq", &ap::py_certificate_coq, cutoff, classes, py::kw_only(), period_limit,
        work_budget,
        ("The Coq proof (str) of the verdict on the family `classes`, (modulus, residue) pairs, "
         "with cutoff `cutoff`." +
         coq_doc)
            .c_str());
}

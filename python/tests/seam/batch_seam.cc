// The test module _batch_seam: check_many with a text check that stands in for a library
// that ran out of memory on the text "out of memory", so that the batch's answer to a
// verdict that is no verdict can be tested. Built only with the tests, never installed;
// import amberlode first, which registers the Verdict type this module returns.
#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

#include <string_view>

#include "batch.h"

namespace py = pybind11;

namespace {

amberlode::Verdict failing_text(std::string_view bytes, const amberlode::CheckOptions& options) {
  if (bytes != "out of memory") return amberlode::check_text(bytes, options);
  amberlode::Verdict none;
  none.kind = amberlode::Verdict::Kind::internal;
  none.reason = "out of memory";
  return none;
}

}  // namespace

PYBIND11_MODULE(_batch_seam, m) {
  m.def(
      "check_many",
      [](const py::object& families, size_t threads) {
        return amberlode::python::check_many(families, amberlode::CheckOptions{}, threads,
                                             {failing_text, amberlode::check_classes});
      },
      py::arg("families"), py::arg("threads"));
}

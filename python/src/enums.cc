// The members of amberlode.Kind, amberlode.Rule and amberlode.Analysis, and the class
// amberlode.Figures, held
// for the life of the interpreter.
#include "enums.h"

#include <array>
#include <string>

namespace py = pybind11;

namespace amberlode::python {

namespace {

using Rule = Verdict::Rule;
using Kind = Verdict::Kind;

// In enumerator order; the value of each Python member is its C++ name.
constexpr std::array<const char*, 3> KIND_NAMES = {"pass", "fail", "internal"};
// The position in the array is the enumerator's number, and both directions rely on it:
// "not_integer" stands at index 3, so rule_members[3] is the member for Rule::not_integer.
constexpr std::array<const char*, 16> RULE_NAMES = {
    "none",           "not_utf8",         "missing_field",
    "not_integer",    "count_too_large",  "modulus_too_small",
    "not_increasing", "above_cutoff",     "not_canonical",
    "lcm_overflow",   "period_too_large", "too_costly",
    "extra_token",    "empty_family",     "uncovered",
    "not_minimal"};
constexpr std::array<const char*, 5> ANALYSIS_NAMES = {
    "analysed", "verdict_only", "period_too_large", "too_costly", "out_of_memory"};
// These tie each array's length to the last enumerator named here, 15 + 1 == 16 for Rule. They do
// not compare the order of the names, and an enumerator added after the last one must be named
// here too.
static_assert(static_cast<size_t>(Rule::not_minimal) + 1 == RULE_NAMES.size());
static_assert(static_cast<size_t>(Analysis::out_of_memory) + 1 == ANALYSIS_NAMES.size());
static_assert(static_cast<size_t>(Kind::internal) + 1 == KIND_NAMES.size());

// Strong references that are never released: the members outlive every verdict, and
// releasing them at interpreter exit would race the enum module's own teardown.
std::array<PyObject*, KIND_NAMES.size()> kind_members{};
std::array<PyObject*, RULE_NAMES.size()> rule_members{};
std::array<PyObject*, ANALYSIS_NAMES.size()> analysis_members{};
PyObject* figures_class = nullptr;
PyObject* figures_default = nullptr;

// Calls the enumeration class with each name, which looks a member up by its value, and leaves the
// new reference in the array. A failed lookup becomes an ImportError that names the member.
template <size_t N>
void load(const py::module_& enums, const char* class_name, const std::array<const char*, N>& names,
          std::array<PyObject*, N>* members) {
  const py::object type = enums.attr(class_name);
  for (size_t i = 0; i < N; ++i) {
    try {
      (*members)[i] = type(names[i]).release().ptr();
    } catch (py::error_already_set&) {
      throw py::import_error(std::string("amberlode._enums.") + class_name + " has no member \"" +
                             names[i] + "\"");
    }
  }
}

// Compares by identity, since an enumeration has one object per member: the plain string "pass"
// does not match Kind's member. On false, *value is left as it was.
template <typename Enum, size_t N>
bool find(py::handle member, const std::array<PyObject*, N>& members, Enum* value) {
  for (size_t i = 0; i < N; ++i) {
    if (members[i] == member.ptr()) {
      *value = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

void load_enums(const py::module_& enums) {
  load(enums, "Kind", KIND_NAMES, &kind_members);
  load(enums, "Rule", RULE_NAMES, &rule_members);
  load(enums, "Analysis", ANALYSIS_NAMES, &analysis_members);
  py::object figures = enums.attr("Figures");
  // figures_value casts a flag's bits straight to Figures, with no table between them, so the
  // combined masks must agree before the class is accepted.
  const unsigned all = py::int_(figures.attr("ALL").attr("value"));
  if (all != static_cast<unsigned>(Figures::all)) {
    throw py::import_error("amberlode._enums.Figures.ALL is not the library's Figures::all");
  }
  const unsigned shown = py::int_(figures.attr("DEFAULT").attr("value"));
  if (shown != static_cast<unsigned>(DEFAULT_FIGURES)) {
    throw py::import_error("amberlode._enums.Figures.DEFAULT is not the library's DEFAULT_FIGURES");
  }
  // DEFAULT has to be read first: releasing `figures` on the next line leaves it empty.
  figures_default = py::object(figures.attr("DEFAULT")).release().ptr();
  figures_class = figures.release().ptr();
}

std::optional<Figures> figures_value(py::handle flags) {
  const int is_figures = PyObject_IsInstance(flags.ptr(), figures_class);
  // The instance check can itself raise; that exception is passed on rather than taken for "not a
  // Figures".
  if (is_figures < 0) throw py::error_already_set();
  if (is_figures == 0) return std::nullopt;
  // A flag's value is a Python int made of the four bits: it fits unsigned.
  return static_cast<Figures>(flags.attr("value").cast<unsigned>());
}

py::handle default_figures() { return figures_default; }

// The handle is borrowed from the array, so a caller that gives it away adds a reference, as
// EnumCaster::cast does. Until load_enums has run it is null.
py::handle enum_member(Kind kind) { return kind_members.at(static_cast<size_t>(kind)); }
py::handle enum_member(Rule rule) { return rule_members.at(static_cast<size_t>(rule)); }
py::handle enum_member(Analysis analysis) {
  return analysis_members.at(static_cast<size_t>(analysis));
}
bool enum_value(py::handle member, Kind* kind) { return find(member, kind_members, kind); }
bool enum_value(py::handle member, Rule* rule) { return find(member, rule_members, rule); }
bool enum_value(py::handle member, Analysis* analysis) {
  return find(member, analysis_members, analysis);
}

}  // namespace amberlode::python

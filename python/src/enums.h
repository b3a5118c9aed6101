// Verdict::Kind, Verdict::Rule and Analysis as members of the Python enumerations
// amberlode.Kind, amberlode.Rule and amberlode.Analysis (real enum.Enum classes, defined in
// amberlode/_enums.py), both ways, and
// the report's Figures from the flag enumeration amberlode.Figures.
#pragma once

#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

#include <optional>

namespace amberlode::python {

// Looks up every member of the three enumerations in `enums` (the module amberlode._enums)
// by its C++ name; raises ImportError when one is missing. Call once, at import.
void load_enums(const pybind11::module_& enums);

pybind11::handle enum_member(Verdict::Kind kind);
pybind11::handle enum_member(Verdict::Rule rule);
pybind11::handle enum_member(Analysis analysis);
// The enumerator of a member of amberlode.Kind or amberlode.Rule; false for anything else.
bool enum_value(pybind11::handle member, Verdict::Kind* kind);
bool enum_value(pybind11::handle member, Verdict::Rule* rule);
bool enum_value(pybind11::handle member, Analysis* analysis);
// The Figures of a member or combination of amberlode.Figures; none for anything else.
std::optional<Figures> figures_value(pybind11::handle flags);
// amberlode.Figures.DEFAULT, the library's DEFAULT_FIGURES.
pybind11::handle default_figures();

}  // namespace amberlode::python

namespace pybind11::detail {

template <typename Enum>
struct EnumCaster {
  PYBIND11_TYPE_CASTER(Enum, const_name("enum.Enum"));
  bool load(handle source, bool /*convert*/) {
    return amberlode::python::enum_value(source, &value);
  }
  static handle cast(Enum source, return_value_policy /*policy*/, handle /*parent*/) {
    return amberlode::python::enum_member(source).inc_ref();
  }
};

template <>
struct type_caster<amberlode::Verdict::Kind> : EnumCaster<amberlode::Verdict::Kind> {};
template <>
struct type_caster<amberlode::Verdict::Rule> : EnumCaster<amberlode::Verdict::Rule> {};
template <>
struct type_caster<amberlode::Analysis> : EnumCaster<amberlode::Analysis> {};

}  // namespace pybind11::detail

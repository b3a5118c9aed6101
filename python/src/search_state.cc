// SearchState as a Python class. A step of a search costs about a microsecond, so the calls
// that cost little (a class of L/n_i residues kept per residue, up to SHORT_CALL of them)
// run under the GIL, which costs nothing and keeps one thread at a time on the object; the
// others release it, and mark the object busy meanwhile, so that a second thread that
// reaches it (in any call that reads what may change) gets RuntimeError instead of a race. Slips
// raise IndexError (an index) and ValueError (a residue, a family the state cannot hold, a count
// over the work budget). A long call stops for a signal handler that raises, and raises its
// exception (KeyboardInterrupt for Ctrl-C), the state unchanged.
#include "search_state.h"

#include <amberlode/amberlode.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "family.h"
#include "interrupt.h"
#include "options.h"

namespace py = pybind11;

namespace amberlode::python {

namespace {

// Residues per call below which the GIL is kept: about 30 microseconds of marks.
constexpr u128 SHORT_CALL = u128{1} << 16;

struct PySearchState {
  SearchState state;
  bool busy = false;
};

// Marks the object busy for as long as it lives, refusing a second thread meanwhile.
class Busy {
 public:
  explicit Busy(PySearchState& s) : s_(s) {
    if (s_.busy) throw std::runtime_error("SearchState is in use by another thread");
    s_.busy = true;
  }
  ~Busy() { s_.busy = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  PySearchState& s_;
};

// The object busy and the GIL released, in that order, and the GIL taken back before the
// object is free again.
class Released {
 public:
  explicit Released(PySearchState& s) : busy_(s) {}

 private:
  Busy busy_;
  py::gil_scoped_release unlocked_;
};

void check_free(const PySearchState& s) {
  if (s.busy) throw std::runtime_error("SearchState is in use by another thread");
}

// A call on class i is short when the state keeps its residues and class i has few of them.
bool short_call(const PySearchState& s, size_t i) {
  return s.state.per_residue() && s.state.period() / s.state.modulus(i) <= SHORT_CALL;
}

// The index `i` of a class: an integer, else TypeError; a negative one is out of range.
size_t index_of(const PySearchState& s, const py::handle& i) {
  const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(i.ptr()));
  if (!number) throw py::error_already_set();
  if (py::int_(number) < py::int_(0) || py::int_(number) >= py::int_(s.state.size())) {
    throw py::index_error("class index " + std::string(py::str(number)) + " is outside 0.." +
                          std::to_string(s.state.size() - 1));
  }
  return number.cast<size_t>();
}

u128 residue_of(const py::handle& a) { return to_u128(a.ptr(), "residue"); }

// A call on class i, with the GIL kept or released as above.
template <typename Call>
auto on_class(PySearchState& s, const py::handle& i, Call call) {
  check_free(s);
  const size_t at = index_of(s, i);
  if (short_call(s, at)) return call(s.state, at);
  const Released released(s);
  return call(s.state, at);
}

template <typename Call>
auto long_call(PySearchState& s, Call call) {
  check_free(s);
  const Released released(s);
  return call(s.state);
}

py::object numpy_or_none() {
  try {
    return py::module_::import("numpy");
  } catch (const py::error_already_set&) {
    return py::none();
  }
}

// The gains as a numpy array of uint64 where numpy is present, else as a list.
py::object gains_object(const std::vector<uint64_t>& gains) {
  static const bool has_numpy = !numpy_or_none().is_none();
  if (has_numpy) return py::array_t<uint64_t>(static_cast<py::ssize_t>(gains.size()), gains.data());
  return py::cast(gains);
}

// A state keeps its options, the signal hook among them, for every later call on it.
SearchOptions search_options(const py::handle& period_limit, const py::handle& work_budget) {
  SearchOptions options = check_options(period_limit, work_budget);
  options.cancel = signal_hook();
  return options;
}

std::vector<ResidueClass> family_of(const py::handle& classes) {
  std::vector<ResidueClass> family;
  append_family(classes, &family);
  return family;
}

}  // namespace

void bind_search_state(py::module_& m) {
  // pybind11's translator type takes the pointer by value.
  py::register_exception_translator(
      [](std::exception_ptr p) {  // NOLINT(performance-unnecessary-value-param)
        try {
          if (p) std::rethrow_exception(p);
        } catch (const SearchError& e) {
          // Stopped by a signal handler, whose exception is set already.
          if (e.kind() == SearchError::Kind::cancelled) {
            if (PyErr_Occurred() == nullptr) PyErr_SetNone(PyExc_KeyboardInterrupt);
            return;
          }
          PyErr_SetString(
              e.kind() == SearchError::Kind::bad_index ? PyExc_IndexError : PyExc_ValueError,
              e.what());
        }
      });

  py::class_<PySearchState>(m, "SearchState",
                            R"(A family whose moduli are fixed and whose residues change.

SearchState(classes, *, period_limit=None, work_budget=None) takes (modulus, residue)
pairs as report_classes does: any order, repeated moduli, a modulus of 1, a residue at or
above its modulus (taken modulo it). Its period L, the lcm of every modulus, stays fixed;
every count is of residues modulo L over the active classes (all at first), and while all
are active it is the report's figure for the current residues. Classes are numbered from
0. An index out of range raises IndexError; a residue outside 0..n_i - 1, a family it
cannot hold (a modulus of 0, an empty family, a period above period_limit) and a count
through the prime split that would spend more than work_budget raise ValueError, and
leave the state as it was. Up to 2**22 residues the counts are kept per residue (one byte
each for up to 255 classes) and a step costs the L/n_i residues of its class; above that
every count is made along the prime split of L, with no memory per residue. The calls on
a class of more residues release the GIL; another thread that calls the object meanwhile
gets RuntimeError, as an object is used by one thread at a time.)")
      .def(py::init([](const py::object& classes, const py::object& period_limit,
                       const py::object& work_budget) {
             std::vector<ResidueClass> family = family_of(classes);
             const SearchOptions options = search_options(period_limit, work_budget);
             const py::gil_scoped_release unlocked;
             return PySearchState{SearchState(family, options)};
           }),
           py::arg("classes"), py::kw_only(), py::arg("period_limit") = py::none(),
           py::arg("work_budget") = py::none())
      .def("__len__", [](const PySearchState& s) { return s.state.size(); })
      .def_property_readonly(
          "period", [](const PySearchState& s) { return s.state.period(); },
          "L, the least common multiple of every modulus.")
      .def_property_readonly(
          "per_residue", [](const PySearchState& s) { return s.state.per_residue(); },
          "Whether the counts are kept per residue (L up to 2**22).")
      .def_property_readonly(
          "count_bytes", [](const PySearchState& s) { return s.state.count_bytes(); },
          "The bytes the per-residue counts take (0 through the split).")
      .def(
          "uncovered",
          [](const PySearchState& s) {
            check_free(s);
            return s.state.uncovered();
          },
          "The number of residues modulo L in no active class.")
      .def(
          "modulus",
          [](PySearchState& s, const py::object& i) { return s.state.modulus(index_of(s, i)); },
          py::arg("i"), "n_i, the modulus of class i.")
      .def(
          "residue",
          [](PySearchState& s, const py::object& i) {
            check_free(s);
            return s.state.residue(index_of(s, i));
          },
          py::arg("i"), "The current residue of class i.")
      .def(
          "active",
          [](PySearchState& s, const py::object& i) {
            check_free(s);
            return s.state.active(index_of(s, i));
          },
          py::arg("i"), "Whether class i is in the family.")
      .def(
          "delta",
          [](PySearchState& s, const py::object& i, const py::object& a) {
            const u128 r = residue_of(a);
            return on_class(s, i,
                            [r](const SearchState& st, size_t at) { return st.delta(at, r); });
          },
          py::arg("i"), py::arg("a"),
          "The change in uncovered() if class i moved to residue a, without moving it (0 for "
          "an inactive class).")
      .def(
          "move",
          [](PySearchState& s, const py::object& i, const py::object& a) {
            const u128 r = residue_of(a);
            on_class(s, i, [r](SearchState& st, size_t at) { st.move(at, r); });
          },
          py::arg("i"), py::arg("a"), "Moves class i to residue a.")
      .def(
          "set_active",
          [](PySearchState& s, const py::object& i, bool active) {
            on_class(s, i, [active](SearchState& st, size_t at) { st.set_active(at, active); });
          },
          py::arg("i"), py::arg("active"),
          "Takes class i out of the family (False) or puts it back at its residue (True).")
      .def(
          "private_count",
          [](PySearchState& s, const py::object& i) {
            return on_class(s, i,
                            [](const SearchState& st, size_t at) { return st.private_count(at); });
          },
          py::arg("i"),
          "The residues modulo L that class i alone covers (0 when inactive or copied).")
      .def(
          "gains",
          [](PySearchState& s, const py::object& i) {
            check_free(s);
            const size_t at = index_of(s, i);
            std::vector<uint64_t> gains;
            {
              const Released released(s);
              gains = s.state.gains(at);
            }
            return gains_object(gains);
          },
          py::arg("i"),
          "For every residue r modulo n_i, the uncovered count with class i active at r: a "
          "numpy array of uint64 where numpy is present, else a list; for n_i up to 2**22.")
      .def(
          "best_residue",
          [](PySearchState& s, const py::object& i) {
            check_free(s);
            const size_t at = index_of(s, i);
            const Released released(s);
            return s.state.best_residue(at);
          },
          py::arg("i"), "The r of least gains(i)[r], the least such r among ties.")
      .def(
          "first_holes",
          [](PySearchState& s, size_t count) {
            return long_call(s, [count](const SearchState& st) { return st.first_holes(count); });
          },
          py::arg("count"), "The `count` smallest uncovered residues modulo L, increasing.")
      .def(
          "verdict",
          [](PySearchState& s) {
            return long_call(s, [](const SearchState& st) { return st.verdict(); });
          },
          "The check's Verdict of the active classes in their order, the largest modulus of "
          "the family as the cutoff.")
      .def(
          "classes",
          [](const PySearchState& s) {
            check_free(s);
            py::list out;
            for (const ResidueClass& c : s.state.active_classes()) {
              out.append(py::make_tuple(from_u128(c.modulus), from_u128(c.residue)));
            }
            return out;
          },
          "The active classes in their order, as (modulus, residue) pairs.")
      .def(
          "copy",
          [](PySearchState& s) {
            return long_call(s, [](const SearchState& st) { return PySearchState{st}; });
          },
          "An independent copy.")
      .def("__copy__",
           [](PySearchState& s) {
             return long_call(s, [](const SearchState& st) { return PySearchState{st}; });
           })
      .def(
          "__deepcopy__",
          [](PySearchState& s, const py::object& /*memo*/) {
            return long_call(s, [](const SearchState& st) { return PySearchState{st}; });
          },
          py::arg("memo"));

  m.def(
      "uncovered_count",
      [](const py::object& classes, const py::object& period_limit, const py::object& work_budget) {
        std::vector<ResidueClass> family = family_of(classes);
        const SearchOptions options = search_options(period_limit, work_budget);
        const py::gil_scoped_release unlocked;
        return uncovered_count(family, options);
      },
      py::arg("classes"), py::kw_only(), py::arg("period_limit") = py::none(),
      py::arg("work_budget") = py::none(),
      R"(The residues modulo the period that no class of `classes` covers, taken as SearchState takes them.

Counted along the prime split of the period; ValueError as for SearchState.)");
}

}  // namespace amberlode::python

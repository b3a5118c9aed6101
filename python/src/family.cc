// Candidate texts and families from Python objects, with messages that name the class at
// fault. Lists and tuples are read in place, other iterables one class at a time.
#include "family.h"

#include <algorithm>
#include <string>

#include "convert.h"

namespace py = pybind11;

namespace amberlode::python {

CandidateText::CandidateText(py::handle text) {
  PyObject* object = text.ptr();
  if (PyUnicode_Check(object)) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(object, &size);
    if (data != nullptr) {
      owner_ = py::reinterpret_borrow<py::object>(text);
      bytes_ = std::string_view(data, static_cast<size_t>(size));
      return;
    }
    // A lone surrogate has no UTF-8 form. Encoded as it stands it is not valid UTF-8, and
    // the check says so, as the command does for such a file.
    PyErr_Clear();
    PyObject* encoded = PyUnicode_AsEncodedString(object, "utf-8", "surrogatepass");
    if (encoded == nullptr) throw py::error_already_set();
    owner_ = py::reinterpret_steal<py::object>(encoded);
    bytes_ = std::string_view(PyBytes_AS_STRING(encoded),
                              static_cast<size_t>(PyBytes_GET_SIZE(encoded)));
    return;
  }
  if (PyBytes_Check(object)) {
    owner_ = py::reinterpret_borrow<py::object>(text);
    bytes_ =
        std::string_view(PyBytes_AS_STRING(object), static_cast<size_t>(PyBytes_GET_SIZE(object)));
    return;
  }
  if (PyObject_CheckBuffer(object) != 0) {
    // A bytearray or memoryview may change while the GIL is released: check a copy.
    Py_buffer view;
    if (PyObject_GetBuffer(object, &view, PyBUF_C_CONTIGUOUS) != 0) throw py::error_already_set();
    copy_.assign(static_cast<const char*>(view.buf), static_cast<size_t>(view.len));
    PyBuffer_Release(&view);
    bytes_ = copy_;
    return;
  }
  throw py::type_error(std::string("text must be str or bytes-like, not ") +
                       Py_TYPE(object)->tp_name);
}

bool CandidateText::accepts(py::handle text) {
  // Other buffers (numpy arrays among them) are taken as text only where text is expected.
  PyObject* object = text.ptr();
  return PyUnicode_Check(object) || PyBytes_Check(object) || PyByteArray_Check(object) ||
         PyMemoryView_Check(object);
}

namespace {

// A class is numbered from 1; with ClassNames::index it is named by its index, one less.
struct Namer {
  ClassNames names;
  std::string operator()(size_t number) const {
    return names == ClassNames::index ? "class index " + std::to_string(number - 1)
                                      : "class " + std::to_string(number);
  }
};

u128 field(PyObject* object, const char* name, size_t number, Namer class_name) {
  u128 value = 0;
  const Conversion result = convert_u128(object, &value);
  if (result != Conversion::ok) {
    raise_conversion(result, object, std::string(name) + " of " + class_name(number));
  }
  return value;
}

[[noreturn]] void not_a_pair(PyObject* item, size_t number, Namer class_name) {
  throw py::type_error(class_name(number) + " must be a (modulus, residue) pair, not " +
                       Py_TYPE(item)->tp_name);
}

// Appends the class `item`, numbered `number`: a tuple of two, or another sequence of two
// (a list, a numpy row). Text is not a pair, though bytes are a sequence of numbers, and
// neither is a set, whose order is not the caller's.
void append_class(PyObject* item, size_t number, Namer class_name,
                  std::vector<ResidueClass>* family) {
  // A long list of numbers is read without running Python code, which would answer
  // signals: they are looked at every so often.
  constexpr size_t SIGNAL_CHECK_CLASSES = size_t{1} << 16;
  if (number % SIGNAL_CHECK_CLASSES == 0 && PyErr_CheckSignals() != 0) {
    throw py::error_already_set();
  }
  if (PyTuple_CheckExact(item) && PyTuple_GET_SIZE(item) == 2) {
    family->push_back({field(PyTuple_GET_ITEM(item, 0), "modulus", number, class_name),
                       field(PyTuple_GET_ITEM(item, 1), "residue", number, class_name)});
    return;
  }
  if (CandidateText::accepts(item) || PySequence_Check(item) == 0)
    not_a_pair(item, number, class_name);
  PyObject* fast = PySequence_Fast(item, "");
  if (fast == nullptr) throw py::error_already_set();
  const py::object pair = py::reinterpret_steal<py::object>(fast);
  if (PySequence_Fast_GET_SIZE(fast) != 2) {
    throw py::type_error(class_name(number) + " must be a (modulus, residue) pair, not a " +
                         Py_TYPE(item)->tp_name + " of " +
                         std::to_string(PySequence_Fast_GET_SIZE(fast)));
  }
  family->push_back({field(PySequence_Fast_GET_ITEM(fast, 0), "modulus", number, class_name),
                     field(PySequence_Fast_GET_ITEM(fast, 1), "residue", number, class_name)});
}

[[noreturn]] void not_classes(py::handle classes) {
  throw py::type_error(
      std::string("classes must be an iterable of (modulus, residue) pairs, not ") +
      Py_TYPE(classes.ptr())->tp_name +
      (CandidateText::accepts(classes) ? " (check_text takes a candidate text)" : ""));
}

}  // namespace

void append_family(py::handle classes, std::vector<ResidueClass>* family, ClassNames names) {
  const Namer class_name{names};
  PyObject* object = classes.ptr();
  if (CandidateText::accepts(classes)) not_classes(classes);
  if (PyList_Check(object) || PyTuple_Check(object)) {
    // Room for the list, growing as push_back would: check_many appends many families to
    // one vector, which an exact reserve would copy at each family.
    const size_t wanted = family->size() + static_cast<size_t>(PySequence_Fast_GET_SIZE(object));
    if (wanted > family->capacity()) family->reserve(std::max(wanted, 2 * family->capacity()));
    // The size and the item are read afresh each round, and the item is held: an __index__
    // written in Python may change the list under the loop.
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(object); ++i) {
      const py::object item =
          py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(object, i));
      append_class(item.ptr(), static_cast<size_t>(i) + 1, class_name, family);
    }
    return;
  }
  // Whether the object is iterable is asked before iterating, so that an exception raised
  // by the caller's own iterable (a ValueError in a generator, KeyboardInterrupt) reaches
  // the caller as it was raised.
  if (Py_TYPE(object)->tp_iter == nullptr && PySequence_Check(object) == 0) {
    not_classes(classes);
  }
  PyObject* iterator = PyObject_GetIter(object);
  if (iterator == nullptr) throw py::error_already_set();
  const py::object owned = py::reinterpret_steal<py::object>(iterator);
  for (size_t number = 1;; ++number) {
    PyObject* next = PyIter_Next(iterator);
    if (next == nullptr) {
      if (PyErr_Occurred() != nullptr) throw py::error_already_set();
      return;
    }
    const py::object item = py::reinterpret_steal<py::object>(next);
    append_class(item.ptr(), number, class_name, family);
  }
}

}  // namespace amberlode::python

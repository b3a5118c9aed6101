// Candidate texts and families from Python objects, with messages that name the class at
// fault. Lists and tuples are read in place; other iterables are gathered into a list.
#include "family.h"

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

std::string class_name(size_t number) { return "class " + std::to_string(number); }

u128 field(PyObject* object, const char* name, size_t number) {
  u128 value = 0;
  const Conversion result = convert_u128(object, &value);
  if (result != Conversion::ok) {
    raise_conversion(result, object, std::string(name) + " of " + class_name(number));
  }
  return value;
}

[[noreturn]] void not_a_pair(PyObject* item, size_t number) {
  throw py::type_error(class_name(number) + " must be a (modulus, residue) pair, not " +
                       Py_TYPE(item)->tp_name);
}

}  // namespace

void append_family(py::handle classes, std::vector<ResidueClass>* family) {
  if (CandidateText::accepts(classes)) {
    throw py::type_error(
        std::string("classes must be an iterable of (modulus, residue) pairs, not ") +
        Py_TYPE(classes.ptr())->tp_name + " (check_text takes a candidate text)");
  }
  PyObject* sequence = PySequence_Fast(classes.ptr(), "");
  if (sequence == nullptr) {
    PyErr_Clear();
    throw py::type_error(
        std::string("classes must be an iterable of (modulus, residue) pairs, not ") +
        Py_TYPE(classes.ptr())->tp_name);
  }
  const py::object owned = py::reinterpret_steal<py::object>(sequence);
  family->reserve(family->size() + static_cast<size_t>(PySequence_Fast_GET_SIZE(sequence)));
  // The size and the item are read afresh each round, and the item is held: an __index__
  // written in Python may change the list under the loop.
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(sequence); ++i) {
    const size_t number = static_cast<size_t>(i) + 1;
    const py::object held =
        py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(sequence, i));
    PyObject* item = held.ptr();
    PyObject* modulus = nullptr;
    PyObject* residue = nullptr;
    py::object pair;
    if (PyTuple_CheckExact(item) && PyTuple_GET_SIZE(item) == 2) {
      modulus = PyTuple_GET_ITEM(item, 0);
      residue = PyTuple_GET_ITEM(item, 1);
    } else {
      // Lists, numpy rows and other sequences of two; a string is not a pair.
      if (PyUnicode_Check(item) || PyBytes_Check(item)) not_a_pair(item, number);
      PyObject* fast = PySequence_Fast(item, "");
      if (fast == nullptr) {
        PyErr_Clear();
        not_a_pair(item, number);
      }
      pair = py::reinterpret_steal<py::object>(fast);
      if (PySequence_Fast_GET_SIZE(fast) != 2) {
        throw py::type_error(class_name(number) + " must be a (modulus, residue) pair, not a " +
                             Py_TYPE(item)->tp_name + " of " +
                             std::to_string(PySequence_Fast_GET_SIZE(fast)));
      }
      modulus = PySequence_Fast_GET_ITEM(fast, 0);
      residue = PySequence_Fast_GET_ITEM(fast, 1);
    }
    family->push_back({field(modulus, "modulus", number), field(residue, "residue", number)});
  }
}

}  // namespace amberlode::python

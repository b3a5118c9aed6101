// Python integers to u128 and back, through __index__ and two 64-bit halves.
#include "convert.h"

#include <climits>
#include <string>

namespace py = pybind11;

namespace amberlode::python {

namespace {

py::object steal(PyObject* object) {
  if (object == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(object);
}

// The value of a Python int: in one call when it fits 63 bits, else from its two halves.
Conversion int_to_u128(PyObject* number, u128* value) {
  int overflow = 0;
  const long long small = PyLong_AsLongLongAndOverflow(number, &overflow);
  if (small == -1 && PyErr_Occurred() != nullptr) return Conversion::python_error;
  if (overflow == 0) {
    if (small < 0) return Conversion::negative;
    *value = static_cast<u128>(small);
    return Conversion::ok;
  }
  if (overflow < 0) return Conversion::negative;
  // At least 2^63: below 2^128 the high half fits 64 bits and the low half is the value
  // modulo 2^64.
  const py::object bits = steal(PyObject_CallMethod(number, "bit_length", nullptr));
  if (PyLong_AsLong(bits.ptr()) > 128) return Conversion::too_large;
  const py::object shift = steal(PyLong_FromLong(64));
  const py::object high_part = steal(PyNumber_Rshift(number, shift.ptr()));
  const unsigned long long high = PyLong_AsUnsignedLongLong(high_part.ptr());
  if (high == ULLONG_MAX && PyErr_Occurred() != nullptr) return Conversion::python_error;
  const unsigned long long low = PyLong_AsUnsignedLongLongMask(number);
  *value = (static_cast<u128>(high) << 64) | low;
  return Conversion::ok;
}

}  // namespace

Conversion convert_u128(PyObject* object, u128* value) {
  if (PyLong_CheckExact(object)) return int_to_u128(object, value);
  // A float has no __index__; it is named here so that the message says what was expected.
  // bool is an int to Python, but a True residue or modulus is a slip, not a number.
  if (PyBool_Check(object) || PyFloat_Check(object) || PyIndex_Check(object) == 0) {
    return Conversion::not_integer;
  }
  PyObject* index = PyNumber_Index(object);
  if (index == nullptr) return Conversion::python_error;
  const py::object owned = py::reinterpret_steal<py::object>(index);
  return int_to_u128(index, value);
}

void raise_conversion(Conversion result, PyObject* object, const std::string& what) {
  switch (result) {
    case Conversion::not_integer:
      throw py::type_error(what + " must be an integer, not " + Py_TYPE(object)->tp_name);
    case Conversion::negative:
      throw py::value_error(what + " must be nonnegative, not " +
                            py::repr(py::handle(object)).cast<std::string>());
    case Conversion::too_large:
      throw OverflowError(what + " must be below 2**128");
    case Conversion::ok:
    case Conversion::python_error:
      break;
  }
  throw py::error_already_set();
}

u128 option_value(PyObject* object, const char* what, u128 low, u128 high, const char* range) {
  u128 value = 0;
  const Conversion result = convert_u128(object, &value);
  const bool out_of_range = result == Conversion::negative || result == Conversion::too_large ||
                            (result == Conversion::ok && (value < low || value > high));
  if (out_of_range) throw py::value_error(std::string(what) + " must be " + range);
  if (result != Conversion::ok) raise_conversion(result, object, what);
  return value;
}

py::object from_u128(u128 value) {
  if (value <= ULLONG_MAX) {
    return steal(PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(value)));
  }
  const py::object high = steal(PyLong_FromUnsignedLongLong(static_cast<uint64_t>(value >> 64)));
  const py::object low = steal(PyLong_FromUnsignedLongLong(static_cast<uint64_t>(value)));
  const py::object shift = steal(PyLong_FromLong(64));
  const py::object shifted = steal(PyNumber_Lshift(high.ptr(), shift.ptr()));
  return steal(PyNumber_Or(shifted.ptr(), low.ptr()));
}

}  // namespace amberlode::python

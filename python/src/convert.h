// Exact conversion between Python integers and u128, and the caster that lets pybind11 use
// it. Any object with __index__ is an integer (Python ints, numpy integers, gmpy2 and
// SageMath integers) except bool, whose True in a family is almost surely a slip; floats
// and every other type are refused with TypeError, negative numbers with ValueError and
// numbers of 2^128 and above with OverflowError, as Python's own conversions to a fixed
// width do. The whole range round-trips.
#pragma once

#include <Python.h>
#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

#include <string>

namespace amberlode::python {

enum class Conversion { ok, not_integer, negative, too_large, python_error };

// OverflowError, for which pybind11 has no class: raised for a number of 2^128 and above.
class OverflowError : public pybind11::builtin_exception {
 public:
  using builtin_exception::builtin_exception;
  void set_error() const override { PyErr_SetString(PyExc_OverflowError, what()); }
};

// Converts `object` without raising: on anything but `ok` *value is unchanged, and with
// python_error a Python exception is set.
Conversion convert_u128(PyObject* object, u128* value);

// Raises the exception for a failed conversion of `object`, naming it `what` (e.g.
// "cutoff", "modulus of class 3").
[[noreturn]] void raise_conversion(Conversion result, PyObject* object, const std::string& what);

// The value of the option `what`, an integer from `low` to `high`: TypeError when it is
// not an integer, else ValueError with one message, "{what} must be {range}", for every
// value out of range (negative, 2^128 and above included).
u128 option_value(PyObject* object, const char* what, u128 low, u128 high, const char* range);

// The value of `object` as a u128, or TypeError / ValueError / OverflowError naming `what`.
inline u128 to_u128(PyObject* object, const char* what) {
  u128 value = 0;
  const Conversion result = convert_u128(object, &value);
  if (result != Conversion::ok) raise_conversion(result, object, what);
  return value;
}

// A new reference to the Python int equal to `value`.
pybind11::object from_u128(u128 value);

}  // namespace amberlode::python

namespace pybind11::detail {

template <>
struct type_caster<amberlode::u128> {
  PYBIND11_TYPE_CASTER(amberlode::u128, const_name("int"));

  bool load(handle source, bool /*convert*/) {
    // The conversion raises its own TypeError or ValueError: a wrong number is not a reason
    // to try another overload.
    value = amberlode::python::to_u128(source.ptr(), "integer argument");
    return true;
  }

  static handle cast(amberlode::u128 source, return_value_policy /*policy*/, handle /*parent*/) {
    return amberlode::python::from_u128(source).release();
  }
};

}  // namespace pybind11::detail

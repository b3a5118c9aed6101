// Candidates from Python values: the text of a candidate file (str or any bytes-like
// object) and a family given as (modulus, residue) pairs.
#pragma once

#include <amberlode/amberlode.h>
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <vector>

namespace amberlode::python {

// The bytes of a candidate text, kept alive with the object they come from (or copied
// from a mutable buffer), so that they may be read with the GIL released.
class CandidateText {
 public:
  // Raises TypeError unless `text` is str, bytes or another bytes-like object.
  explicit CandidateText(pybind11::handle text);
  std::string_view bytes() const { return bytes_; }
  // True for str, bytes, bytearray and memoryview: what is surely meant as text where a
  // family may be text or numbers. The constructor also takes any other buffer (mmap).
  static bool accepts(pybind11::handle text);

 private:
  pybind11::object owner_;
  std::string copy_;
  std::string_view bytes_;
};

// How a message names the class at fault: "class 1" for the first, as a candidate file
// and its verdicts count them, or "class index 0", as SearchState takes its indices.
enum class ClassNames { from_one, index };

// Appends the classes of `classes`, an iterable of (modulus, residue) pairs, to `family`;
// raises TypeError or ValueError naming the class at fault.
void append_family(pybind11::handle classes, std::vector<ResidueClass>* family,
                   ClassNames names = ClassNames::from_one);

}  // namespace amberlode::python

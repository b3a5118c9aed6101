// The one admitted family: a candidate's text (or its classes as numbers) read once,
// admitted, and decided, with what the check learnt kept for whatever starts from it (the
// report, the certificate, the search). Every verdict of the library is made here.
#pragma once

#include <amberlode/types.h>

#include <span>
#include <string_view>
#include <vector>

#include "verify/admission.h"

namespace amberlode {

struct CheckedFamily {
  // How much of the family is held in `classes`.
  enum class Held {
    none,           // not every class: the verdict was reached before the last one, or a
                    // field, the count, a modulus of 0 or the period's width stopped reading
    all,            // every class, in file order, with their common period
    over_limit,     // reading stopped where the period passed the period limit
    out_of_memory,  // lenient: memory ran out reading on past the verdict, which stands
  };
  Verdict verdict;  // exactly the check's
  Held held = Held::none;
  u128 cutoff = 0;
  u128 period = 1;  // the common period of `classes`
  // over_limit, lenient: the common period of every class, read on past the stop; 0 when
  // a field, a modulus of 0 or a period beyond 128 bits ends that reading.
  u128 full_period = 0;
  std::vector<ResidueClass> classes;  // residues as given (lenient: maybe not below n)
  std::vector<BrokenRule> broken;     // lenient: the rules read past, with their classes
};

// Checks a candidate text: whitespace-separated decimal fields, the cutoff, the count, then
// each class, no token after the last, a non-empty family, then coverage and essentiality
// over one period. Strict admission stops at the verdict; lenient admission reads on past
// the rules it can (admission.h) and decides nothing more than strict would. Running out
// of memory is a verdict of kind `internal`; nothing is thrown.
CheckedFamily check_family_text(std::string_view bytes, const Limits& limits,
                                Admission::Mode mode = Admission::Mode::strict);
// The same for a text already known to be valid UTF-8 (the loader checks it).
CheckedFamily check_family_utf8(std::string_view text, const Limits& limits,
                                Admission::Mode mode = Admission::Mode::strict);
// The same for classes given as numbers, as if read in this order after the cutoff and the
// count classes.size().
CheckedFamily check_family_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                   const Limits& limits,
                                   Admission::Mode mode = Admission::Mode::strict);

}  // namespace amberlode

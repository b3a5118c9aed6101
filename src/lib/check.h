// The whole check of a candidate text, in its fixed order: the cutoff, the count, each
// class read and admitted in turn, no surplus token, a non-empty family, then the residue
// sweep. No I/O and no process exit: the verdict comes back as a value.
#pragma once

#include <amberlode/check.h>

#include <string>
#include <string_view>

namespace amberlode {

// Checks `text`, which must already be known to be valid UTF-8 (the loader checks it).
Verdict check_candidate(std::string_view text);

// "PASS: {k} canonical classes have distinct moduli <= {x}, cover all residues modulo
// {L}, and every class is essential\n"
std::string pass_line(const Verdict& verdict);

}  // namespace amberlode

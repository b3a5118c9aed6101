// The text of a certificate, format version 1: the header line "covcert 1 K L", the
// verdict line, then for a proof the witness line "W w_1 ... w_q" and one line per node,
// "D m_1 r_1 ..." for a direct node and "S p c_1 ... c_q ; m_1 r_1 ..." for a split, in
// node order (the root last). Every number is plain decimal; fields are separated by one
// space and every line ends with a newline.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/u128.h"
#include "verify/certificate/proof.h"

namespace amberlode {

// "covcert 1 {count} {period}\nHOLE {hole}\n"
std::string write_hole_certificate(uint64_t count, u128 period, u128 hole);

// The certificate of a covering family; `verdict` is "PASS" or "INESSENTIAL {i}".
std::string write_proof_certificate(uint64_t count, u128 period, std::string_view verdict,
                                    std::span<const uint64_t> witnesses,
                                    std::span<const ProofNode> nodes);

}  // namespace amberlode

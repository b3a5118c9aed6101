// Certificates: a verdict about coverage written down so that a short program of anyone's
// own can check it without trusting this one (format version 1, described in the README's
// section "Certificates").
#pragma once

// Below C++20 nothing here compiles: one clear error instead, however many of the
// library's headers are included.
#if __cplusplus < 202002L
#ifndef AMBERLODE_BELOW_CXX20
#define AMBERLODE_BELOW_CXX20
#error \
    "amberlode needs C++20 or later: compile with -std=c++20 (CMake's amberlode targets ask for it)"
#endif
#else

#include <amberlode/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace amberlode {

// The limits (types.h) are the check's: the verdict is the check's under them. The work
// budget also bounds the producer's own work, in the same units; 0 allows none (a hole's
// certificate, which needs none, is still written).
struct CertificateOptions : Limits {
  // A proof node whose period is at most this is direct (its residues are listed by the
  // reader); 1 to 2^20. The same family and leaf bound always give the same bytes.
  uint64_t leaf_bound = 65536;
};

// The largest leaf bound the format allows.
inline constexpr uint64_t MAX_LEAF_BOUND = uint64_t{1} << 20;

struct Certificate {
  // What became of the certificate.
  enum class Status {
    produced,
    no_certificate,  // the verdict is not one a certificate states (see `verdict`)
    bad_leaf_bound,  // the leaf bound is not between 1 and MAX_LEAF_BOUND
    too_costly,      // producing it would cost more than the work budget
    out_of_memory,
    internal,  // the producer contradicted the check (a defect): nothing is written
  };
  Verdict verdict;  // exactly the check's under the same period limit and work budget
  Status status = Status::no_certificate;
  std::string text;    // the certificate, when `status` is `produced`
  std::string reason;  // why there is none, when none
  // The proof's size: its nodes and the classes they list (0 for a hole).
  uint64_t nodes = 0;
  uint64_t node_classes = 0;
};

// The certificate of a candidate file's content, or of classes given as numbers (as for
// check_text and check_classes). A pass, an uncovered residue (the check's smallest hole)
// and a class without a residue of its own (the check's first such class) have one; every
// other verdict has none. No exception escapes; like the checks they do no I/O and keep no
// state.
AMBERLODE_API Certificate certificate_text(std::string_view bytes,
                                           const CertificateOptions& options = {});
AMBERLODE_API Certificate certificate_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                              const CertificateOptions& options = {});

// The verdict as a theorem for Coq's kernel: the text of a .v file that states the verdict
// about the family, printed in file order, with the definitions of the Coq library in
// coq/, and proves it (the README's section "Verdicts as theorems"). The verdicts that
// have a certificate have one, under the same limits; the leaf bound is not used. `nodes`
// and `node_classes` give the size of its split proof.
AMBERLODE_API Certificate coq_text(std::string_view bytes, const CertificateOptions& options = {});
AMBERLODE_API Certificate coq_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                      const CertificateOptions& options = {});

}  // namespace amberlode

#endif  // C++20

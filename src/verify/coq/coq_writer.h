// The text of an exported Coq proof: a .v file that states the verdict of one family as a
// theorem of the library in coq/ (Statement.v) and proves it by one run of the library's
// checker in the kernel's virtual machine. The family is printed in file order, one class
// a line, so that it can be compared with the candidate class for class; the witnesses and
// the split proof follow as data, and the file ends with the theorem `verdict`.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/u128.h"
#include "verify/certificate/node.h"
#include "verify/coq/split_proof.h"

namespace amberlode {

struct CoqStatement {
  enum class Kind { pass, hole, inessential };
  Kind kind = Kind::pass;
  u128 cutoff = 0;
  u128 period_limit = 0;
  u128 period = 0;
  u128 hole = 0;              // with `hole`
  uint64_t class_number = 0;  // with `inessential`: the class, from 1, that is not essential
};

// The proof of a PASS or an INESSENTIAL statement: the witnesses of the classes before the
// inessential one (of all classes for a pass) and the split proof of the root.
std::string write_coq_proof(const CoqStatement& statement, std::span<const NodeClass> family,
                            std::span<const uint64_t> witnesses, std::span<const SplitNode> nodes);

// The proof of a HOLE statement, which needs no data beyond the hole.
std::string write_coq_hole(const CoqStatement& statement, std::span<const NodeClass> family);

}  // namespace amberlode

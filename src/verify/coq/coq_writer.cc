// The exported Coq proof's text; see coq_writer.h.
#include "verify/coq/coq_writer.h"

#include <charconv>
#include <string_view>

namespace amberlode {

namespace {

void append(std::string* out, uint64_t value) {
  char digits[20];  // 2^64 - 1 has 20 digits
  // to_chars adds no terminating zero, so the returned end alone bounds the digits; the buffer
  // holds any 64-bit value, which is why the error code is not looked at.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, end);
}

void append_class(std::string* out, const NodeClass& c) {
  *out += '(';
  append(out, c.modulus);
  *out += ", ";
  append(out, c.residue);
  *out += ')';
}

void append_classes(std::string* out, std::span<const NodeClass> classes) {
  *out += '[';
  for (size_t i = 0; i < classes.size(); ++i) {
    if (i > 0) *out += "; ";
    append_class(out, classes[i]);
  }
  *out += ']';
}

// The word serves twice in closing: as the predicate of the theorem and inside the name of the
// lemma that proves it, as in `hole` and `check_hole_sound`.
std::string_view statement_name(CoqStatement::Kind kind) {
  switch (kind) {
    case CoqStatement::Kind::pass:
      return "pass";
    case CoqStatement::Kind::hole:
      return "hole";
    case CoqStatement::Kind::inessential:
      return "inessential";
  }
  return "";
}

// The file up to the family: what it is, how to check it, the imports, the family.
std::string opening(std::span<const NodeClass> family) {
  // ListNotations provides the `[a; b]` form that the lists below are printed in, and Z_scope
  // makes their bare numerals integers of type Z.
  std::string out =
      "(* The verdict of amberlode on a family of residue classes, as a theorem for Coq's\n"
      "   kernel: coqc -Q DIR Amberlode FILE.v, where DIR holds the compiled library. *)\n"
      "From Coq Require Import ZArith List.\n"
      "From Amberlode Require Import Statement Check.\n"
      "Import ListNotations.\n"
      "Open Scope Z_scope.\n\n";
  out += "Definition family : list (Z * Z) := [";
  for (size_t i = 0; i < family.size(); ++i) {
    // The separator goes before each class but the first, so an empty family still closes as `[]`.
    out += i == 0 ? "\n  " : ";\n  ";
    append_class(&out, family[i]);
  }
  out += "].\n\n";
  return out;
}

// "x limit L family", the arguments every statement begins with.
std::string arguments(const CoqStatement& s) {
  std::string out = to_decimal(s.cutoff);
  out += ' ';
  out += to_decimal(s.period_limit);
  out += ' ';
  out += to_decimal(s.period);
  out += " family";
  return out;
}

// The two tails follow the same shared arguments, one in the statement and one in the lemma's
// application. For a hole h both are " h"; for a pass the first is empty and the second is "
// witnesses proof".
std::string closing(const CoqStatement& s, std::string_view statement_tail,
                    std::string_view proof_tail) {
  const std::string_view name = statement_name(s.kind);
  std::string out = "Theorem verdict : ";
  out += name;
  out += ' ';
  out += arguments(s);
  out += statement_tail;
  out += ".\nProof.\n  apply (check_";
  out += name;
  out += "_sound ";
  out += arguments(s);
  out += proof_tail;
  // The goal left by the lemma is closed by a cast that the tactic itself does not check: the
  // kernel evaluates it at Qed, so a check that does not compute to true fails there.
  out += ").\n  vm_cast_no_check (@eq_refl bool true).\nQed.\n";
  return out;
}

// A split on 2 of the classes 0 and 1 (mod 2), whose children share leaf 1, prints as `split [(2,
// 0); (2, 1)] 2 [(1, [0]); (1, [1])]`.
void append_node(std::string* out, const SplitNode& node) {
  if (node.prime == 0) {
    *out += "leaf ";
    append_classes(out, node.classes);
    return;
  }
  *out += "split ";
  append_classes(out, node.classes);
  *out += ' ';
  append(out, node.prime);
  *out += " [";
  // The remainder t is not printed: a child's place in the list stands for it, so the order of
  // kids must be kept.
  for (size_t t = 0; t < node.kids.size(); ++t) {
    if (t > 0) *out += "; ";
    *out += '(';
    append(out, node.kids[t].node);
    *out += ", [";
    for (size_t j = 0; j < node.kids[t].hints.size(); ++j) {
      if (j > 0) *out += "; ";
      append(out, node.kids[t].hints[j]);
    }
    *out += "])";
  }
  *out += ']';
}

}  // namespace

std::string write_coq_proof(const CoqStatement& statement, std::span<const NodeClass> family,
                            std::span<const uint64_t> witnesses, std::span<const SplitNode> nodes) {
  // One reservation: at most 44 bytes a class, 22 a number with its separator.
  size_t bound = 1024 + 48 * family.size() + 22 * witnesses.size();
  for (const SplitNode& node : nodes) {
    bound += 64 + 44 * node.classes.size();
    for (const SplitKid& kid : node.kids) bound += 16 + 12 * kid.hints.size();
  }
  std::string out;
  // Only a saving of reallocations: the string still grows if the text passes the bound.
  out.reserve(bound);
  out += opening(family);
  out += "Definition witnesses : list Z := [";
  for (size_t i = 0; i < witnesses.size(); ++i) {
    if (i > 0) out += "; ";
    append(&out, witnesses[i]);
  }
  out += "].\n\nDefinition proof : list node := [";
  // Children are named by position, counted from 1, so the nodes must be printed in the order
  // given.
  for (size_t i = 0; i < nodes.size(); ++i) {
    out += i == 0 ? "\n  " : ";\n  ";
    append_node(&out, nodes[i]);
  }
  out += "].\n\n";
  std::string tail;
  if (statement.kind == CoqStatement::Kind::inessential) {
    tail += ' ';
    append(&tail, statement.class_number);
    // With Z_scope open a bare numeral would be read as a Z; the suffix makes class 3 the natural
    // number `3%nat`.
    tail += "%nat";
  }
  // The lemma takes the statement's own extra argument first, then the two definitions printed
  // above, by name.
  std::string proof_tail = tail;
  proof_tail += " witnesses proof";
  out += closing(statement, tail, proof_tail);
  return out;
}

std::string write_coq_hole(const CoqStatement& statement, std::span<const NodeClass> family) {
  // The hole stays a bare numeral, read in Z_scope, and the same tail ends both the statement and
  // the lemma's arguments.
  std::string tail(1, ' ');
  tail += to_decimal(statement.hole);
  std::string out = opening(family);
  out += closing(statement, tail, tail);
  return out;
}

}  // namespace amberlode

// The certificate's text; see writer.h.
#include "verify/certificate/writer.h"

#include <charconv>

namespace amberlode {

namespace {

void append(std::string* out, uint64_t value) {
  char digits[20];  // 2^64 - 1 has 20 digits
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, end);
}

std::string header(uint64_t count, u128 period) {
  std::string out = "covcert 1 ";
  append(&out, count);
  out += ' ';
  out += to_decimal(period);
  out += '\n';
  return out;
}

}  // namespace

std::string write_hole_certificate(uint64_t count, u128 period, u128 hole) {
  return header(count, period) + "HOLE " + to_decimal(hole) + "\n";
}

std::string write_proof_certificate(uint64_t count, u128 period, std::string_view verdict,
                                    std::span<const uint64_t> witnesses,
                                    std::span<const ProofNode> nodes) {
  // One reservation for the whole text: at most 21 bytes a number with its space.
  size_t bound = 64 + verdict.size() + 21 * witnesses.size();
  for (const ProofNode& node : nodes) {
    bound += 24 + 21 * node.children.size() + 42 * node.classes.size();
  }
  std::string out;
  out.reserve(bound);
  out += header(count, period);
  out += verdict;
  out += "\nW";
  for (const uint64_t w : witnesses) {
    out += ' ';
    append(&out, w);
  }
  out += '\n';
  for (const ProofNode& node : nodes) {
    if (node.prime == 0) {
      out += 'D';
    } else {
      out += "S ";
      append(&out, node.prime);
      for (const uint32_t child : node.children) {
        out += ' ';
        append(&out, child);
      }
      out += " ;";
    }
    for (const NodeClass& c : node.classes) {
      out += ' ';
      append(&out, c.modulus);
      out += ' ';
      append(&out, c.residue);
    }
    out += '\n';
  }
  return out;
}

}  // namespace amberlode

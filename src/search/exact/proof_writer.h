// The tracer that writes a refutation file: the moduli, the group whose symmetries are
// broken, then the search tree in depth-first order, one node a line
// (doc/refutation-format.md). A file of a whole walk that ends in "none" proves that no
// residues cover.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "search/exact/tracer.h"

namespace amberlode::exact {

class ProofWriter : public Tracer {
 public:
  explicit ProofWriter(std::span<const uint32_t> moduli);

  void restart() override { text_ = header_; }
  void group(uint32_t modulus) override;
  void place(size_t j, std::span<const uint32_t> residues) override;
  void split(uint32_t part, uint32_t parts, uint32_t depth) override;
  void branch(uint32_t x, std::span<const uint32_t> classes) override;
  void bound(uint32_t prime) override;
  void skipped() override;

  // The file: the lines so far and "end".
  std::string text() const { return text_ + "end\n"; }

 private:
  std::vector<uint32_t> moduli_;
  std::string header_;  // the header and the moduli
  std::string text_;
};

}  // namespace amberlode::exact

// The stretch marking against direct counting: holes, and which classes alone cover one
// of their residues, on random families that repeat small moduli and whole classes (as
// the split's projected families do).
#include "verify/marking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace amberlode {
namespace {

struct Class {
  uint64_t modulus;
  uint64_t residue;
};

TEST(StretchMarks, AgreesWithCountingOnRandomFamilies) {
  std::mt19937_64 rng(20261222);
  const auto below = [&](uint64_t n) { return static_cast<uint64_t>((u128{rng()} * n) >> 64); };
  for (int round = 0; round < 400; ++round) {
    std::vector<Class> classes;
    const uint64_t count = 1 + below(40);
    // Mostly small moduli, laid a word at a time; some above 64, marked one by one.
    const uint64_t top = round % 2 == 0 ? 64 : 200;
    for (uint64_t j = 0; j < count; ++j) {
      const uint64_t n = 1 + below(top);
      classes.push_back({n, below(n)});
      if (below(4) == 0) classes.push_back(classes.back());  // a repeated class
    }
    const uint64_t end = 1 + below(3000);
    std::vector<unsigned> hits(end, 0);
    for (const Class& c : classes) {
      for (uint64_t r = c.residue; r < end; r += c.modulus) ++hits[r];
    }
    std::vector<uint64_t> holes;
    for (uint64_t r = 0; r < end; ++r) {
      if (hits[r] == 0) holes.push_back(r);
    }
    for (const bool with_single : {true, false}) {
      StretchMarks marks;
      if (with_single) {
        marks.mark(std::span<const Class>(classes), end);
      } else {
        marks.mark_coverage(std::span<const Class>(classes), end);
      }
      EXPECT_EQ(marks.first_hole(), holes.empty() ? end : holes.front()) << "round " << round;
      std::vector<uint64_t> got;
      marks.for_each_hole([&](uint64_t s) { got.push_back(s); });
      EXPECT_EQ(got, holes) << "round " << round;
      if (!with_single) continue;
      for (const Class& c : classes) {
        uint64_t first_own = end;
        for (uint64_t r = c.residue; r < end && first_own == end; r += c.modulus) {
          if (hits[r] == 1) first_own = r;
        }
        EXPECT_EQ(marks.has_own_residue(c), first_own < end)
            << "round " << round << ", class " << c.residue << " mod " << c.modulus;
        EXPECT_EQ(marks.first_own_residue(c), first_own)
            << "round " << round << ", class " << c.residue << " mod " << c.modulus;
      }
    }
  }
}

}  // namespace
}  // namespace amberlode

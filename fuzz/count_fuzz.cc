// Fuzz target: the counting split's coverage analysis against the marking analysis, figure
// by figure, on families built from the input.
//
// The first bytes choose a period (exponents of 2, 3, 5 and 7 and one larger prime, kept
// at most 2^18 so that the marking stays quick); each later pair of bytes chooses a class:
// a divisor of the period as its modulus (1 now and then), in any order, repeats allowed,
// and its residue at random or on the smallest residue not yet covered (families then
// often cover, and the subfamily is exercised); a byte may also copy an earlier class.
// Under an ample budget the split must answer and agree with the marking analysis; under a
// budget taken from the input it may give up, but never answer differently.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/arith.h"
#include "fuzz_support.h"
#include "verify/count/analysis.h"
#include "verify/coverage.h"

namespace amberlode::fuzz {
namespace {

constexpr uint64_t MAX_PERIOD = uint64_t{1} << 18;

bool same(const Coverage& a, const Coverage& b) {
  if (a.uncovered_count != b.uncovered_count || a.first_holes != b.first_holes ||
      a.hole_period != b.hole_period || a.hole_class_count != b.hole_class_count ||
      a.hole_classes != b.hole_classes || a.multiplicity != b.multiplicity ||
      a.irredundant != b.irredundant || a.classes.size() != b.classes.size()) {
    return false;
  }
  for (size_t i = 0; i < a.classes.size(); ++i) {
    const ClassCoverage& x = a.classes[i];
    const ClassCoverage& y = b.classes[i];
    if (x.private_count != y.private_count || x.has_witness != y.has_witness ||
        x.witness != y.witness || x.contained_in != y.contained_in ||
        x.shrinkable != y.shrinkable || x.shrink_residue != y.shrink_residue ||
        x.shrink_modulus != y.shrink_modulus) {
      return false;
    }
  }
  return true;
}

UNINSTRUMENTED uint32_t first_uncovered(const std::vector<ResidueClass>& classes, uint64_t period,
                                        uint64_t modulus) {
  for (uint64_t r = 0; r < period; ++r) {
    bool held = false;
    for (const ResidueClass& c : classes) held = held || r % c.modulus == c.residue;
    if (!held) return static_cast<uint32_t>(r % modulus);
    if (r > 4096) break;  // far enough: a quick choice is all that is wanted
  }
  return 0;
}

}  // namespace
}  // namespace amberlode::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace amberlode;
  using namespace amberlode::fuzz;
  Bytes in(data, size);
  const uint64_t small[] = {2, 3, 5, 7};
  uint64_t period = period_of_primes(in, small, 5, MAX_PERIOD);
  const uint64_t large[] = {1, 11, 13, 17, 19, 23, 29, 31};
  if (const uint64_t p = large[in.next() % 8]; period * p <= MAX_PERIOD) period *= p;
  const std::vector<uint64_t> divisors = divisors_from(1, period);
  const uint8_t budget_byte = in.next();
  std::vector<ResidueClass> classes;
  while (!in.empty() && classes.size() < 64) {
    const uint8_t how = in.next();
    const uint8_t which = in.next();
    if (how % 8 == 7 && !classes.empty()) {
      classes.push_back(classes[which % classes.size()]);
      continue;
    }
    const uint64_t n = how % 16 == 5 ? 1 : divisors[which % divisors.size()];
    const uint64_t a =
        how % 2 == 0 ? first_uncovered(classes, period, n) : (how * 131u + which) % n;
    classes.push_back({n, a});
  }
  if (classes.empty()) return 0;
  u128 l = 1;
  for (const ResidueClass& c : classes) {
    const u128 g = gcd_u128(l, c.modulus);
    l = l / g * c.modulus;
  }
  const auto l64 = static_cast<uint64_t>(l);
  const Coverage marked = analyse_coverage(classes, l, 8);
  WorkBudget ample{uint64_t{1} << 40};
  const std::optional<Coverage> counted = count_coverage(classes, l64, 8, {}, &ample);
  require(counted.has_value(), "the split answers under an ample budget");
  require(same(*counted, marked), "the split's figures are the marking's");
  WorkBudget tight{uint64_t{budget_byte} * budget_byte * 16};
  const std::optional<Coverage> limited = count_coverage(classes, l64, 8, {}, &tight);
  require(!limited || same(*limited, marked), "a split under a small budget never differs");
  return 0;
}

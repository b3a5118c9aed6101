// Fuzz target: the split sweep against the block sweep against a marking sweep, on
// families built from the input.
//
// The first bytes choose a period (exponents of 2, 3, 5, 7, 11 and 13 and one larger
// prime, the period kept at most 2^20 so that the marking sweep stays quick); each later
// pair of bytes chooses the next modulus (a divisor above the previous one) and how its
// residue is chosen: at random, on the smallest residue not yet covered (families then
// often cover, and the last classes decide minimality), or avoiding one chosen residue
// (a late hole). The split must decide every such family under an ample budget and
// agree with the marking sweep; under a budget taken from the input it may give up but
// never disagree; the block sweep under a plan taken from the input, and the checker's
// own choice, must agree too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "oracle/marking_sweep.h"
#include "verify/residue_class.h"
#include "verify/sweep/block/block.h"
#include "verify/sweep/block/plan.h"
#include "verify/sweep/split/split.h"
#include "verify/sweep/sweep.h"

namespace amberlode::fuzz {
namespace {

constexpr uint64_t MAX_PERIOD = uint64_t{1} << 20;

std::string describe(const std::vector<ResidueClass>& classes) {
  std::string s;
  for (const ResidueClass& c : classes)
    s += to_decimal(c.modulus) + ":" + to_decimal(c.residue) + " ";
  return s;
}

}  // namespace
}  // namespace amberlode::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace amberlode;
  using namespace amberlode::fuzz;
  Bytes in(data, size);

  // The period: small exponents, then one larger prime, while the period stays in bounds.
  uint64_t period = 1;
  const uint64_t primes[] = {2, 3, 5, 7, 11, 13};
  const unsigned top[] = {6, 3, 2, 1, 1, 1};
  for (size_t i = 0; i < 6; ++i) {
    const unsigned e = in.next() % (top[i] + 1);
    for (unsigned t = 0; t < e && period * primes[i] <= MAX_PERIOD; ++t) period *= primes[i];
  }
  const uint64_t large[] = {1, 17, 19, 23, 97, 257, 65537};
  const uint64_t big = large[in.next() % 7];
  if (period * big <= MAX_PERIOD) period *= big;
  if (period < 2) return 0;
  const std::vector<uint64_t> divisors = divisors_from(2, period);

  // The family, with its coverage kept to choose residues.
  std::vector<ResidueClass> classes;
  std::vector<uint8_t> covered(period, 0);
  const uint64_t avoid =
      (uint64_t{in.next()} << 16 | uint64_t{in.next()} << 8 | in.next()) % period;
  size_t at = 0;
  uint64_t first_open = 0;  // no residue below it is uncovered
  while (!in.empty() && at < divisors.size() && classes.size() < 400) {
    at += in.next() % 4;  // skip 0 to 3 divisors
    if (at >= divisors.size()) break;
    const uint64_t n = divisors[at++];
    const uint8_t how = in.next();
    uint64_t a = 0;
    if (how < 64) {
      a = (uint64_t{how} * 2654435761u + classes.size()) % n;
    } else {
      // The smallest residue not yet covered, avoiding `avoid` when asked to; any if none.
      while (first_open < period && covered[first_open] != 0) ++first_open;
      uint64_t r = first_open;
      while (r < period && (covered[r] != 0 || (how >= 160 && r % n == avoid % n))) ++r;
      a = r < period ? r % n : how % n;
    }
    classes.push_back({n, a});
    for (uint64_t r = a; r < period; r += n) covered[r] = 1;
  }
  if (classes.empty()) return 0;
  uint64_t lcm = 1;
  for (const ResidueClass& c : classes) {
    const uint64_t n = static_cast<uint64_t>(c.modulus);
    uint64_t x = lcm, y = n;
    while (y != 0) {
      const uint64_t t = x % y;
      x = y;
      y = t;
    }
    lcm = lcm / x * n;
  }

  const SweepResult want = oracle::marking_sweep(classes, lcm);
  const SplitOutcome ample = split_sweep(classes, lcm, std::vector<uint8_t>(classes.size(), 0),
                                         {uint64_t{1} << 40, uint64_t{1} << 40, uint64_t{1} << 40});
  require(ample.decided, "the split decides under an ample budget", describe(classes));
  require(ample.result == want, "the split agrees with the marking sweep", describe(classes));
  const uint64_t tight = 1 + in.next() * 16;
  const SplitOutcome limited =
      split_sweep(classes, lcm, std::vector<uint8_t>(classes.size(), 0), {tight, tight * 8, tight});
  require(!limited.decided || limited.result == want,
          "the split under a tight budget gives up or agrees", describe(classes));
  require(sweep_residues(classes, lcm, {tight, tight * 8, tight}) == want,
          "the fallback behind a tight budget agrees", describe(classes));
  require(sweep_residues(classes, lcm) == want, "the checker's choice agrees", describe(classes));
  PlanOptions plan;
  plan.block_shift = 6 + in.next() % 11;
  plan.patterns_at_any_cost = in.next() % 2 == 1;
  require(run_sweep(plan_sweep(classes, static_cast<uint32_t>(lcm), plan)) == want,
          "the block sweep agrees with the marking sweep", describe(classes));
  return 0;
}

// The chunked marking; see chunked_marking.h.
#include "oracle/chunked_marking.h"

#include <algorithm>
#include <numeric>

namespace amberlode::oracle {

// Counts how many classes hold each residue of one chunk, then folds those counts into running
// totals before the arrays are reused. Chunks go in increasing order, so holes and witnesses are
// met smallest first.
Chunked mark_in_chunks(const std::vector<ResidueClass>& classes, uint64_t period) {
  constexpr uint64_t CHUNK = uint64_t{1} << 15;  // two arrays of it stay in a core's cache
  const size_t k = classes.size();
  Chunked out{std::vector<uint64_t>(k + 1),
              {},
              std::vector<uint64_t>(k),
              std::vector<uint64_t>(k),
              std::vector<uint64_t>(k)};
  std::vector<uint16_t> count(CHUNK);
  std::vector<uint16_t> owner(CHUNK);
  for (uint64_t lo = 0; lo < period; lo += CHUNK) {
    const uint64_t len = std::min(CHUNK, period - lo);
    count.assign(CHUNK, 0);
    for (size_t j = 0; j < classes.size(); ++j) {
      const auto n = static_cast<uint64_t>(classes[j].modulus);
      const auto a = static_cast<uint64_t>(classes[j].residue);
      // Offset of the class's first member at or after lo: n = 5, a = 2, lo = 32768 gives (2 + 5 -
      // 3) % 5 = 4, and 32772 % 5 = 2. Adding n first keeps the unsigned subtraction from
      // wrapping.
      for (uint64_t r = (a + n - lo % n) % n; r < len; r += n) {
        ++count[r];
        // A later class overwrites an earlier one, so the owner means something just where the
        // count is 1; stale entries need no clearing.
        owner[r] = static_cast<uint16_t>(j);
      }
    }
    for (uint64_t i = 0; i < len; ++i) {
      ++out.multiplicity[count[i]];
      if (count[i] == 0 && out.first_holes.size() < 10) out.first_holes.push_back(lo + i);
      if (count[i] != 1) continue;
      const size_t j = owner[i];
      const uint64_t r = lo + i;
      if (out.own[j]++ == 0) {
        out.witness[j] = r;
      } else if (out.spread[j] != 1) {  // once 1, it stays 1
        // Spread starts at 0 and gcd(0, x) = x, so the second own residue sets it, in steps of the
        // modulus.
        out.spread[j] = std::gcd(out.spread[j],
                                 (r - out.witness[j]) / static_cast<uint64_t>(classes[j].modulus));
      }
    }
  }
  while (out.multiplicity.size() > 1 && out.multiplicity.back() == 0) out.multiplicity.pop_back();
  return out;
}

}  // namespace amberlode::oracle

// Greedy families by marking; see greedy.h.
#include "oracle/greedy.h"

namespace amberlode::oracle {

// Builds a family one modulus at a time: the open residues of each class are counted against
// shared marks, one of the tied best is taken, and its class is marked, so each choice depends on
// those before it.
std::vector<uint32_t> best_residues(const std::vector<uint8_t>& covered, uint32_t n,
                                    std::optional<uint32_t> banned) {
  std::vector<uint64_t> open(n, 0);
  for (size_t r = 0; r < covered.size(); ++r) open[r % n] += covered[r] == 0 ? 1 : 0;
  std::vector<uint32_t> best;
  for (uint32_t a = 0; a < n; ++a) {
    if (banned == a) continue;
    // The front stands for the maximum so far: open counts 2, 3, 3 give {0}, then {1} after
    // clearing, then {1, 2}.
    if (!best.empty() && open[a] > open[best.front()]) best.clear();
    if (best.empty() || open[a] == open[best.front()]) best.push_back(a);
  }
  return best;
}

std::vector<ResidueClass> greedy_family(std::span<const uint32_t> moduli, uint32_t period,
                                        std::optional<uint32_t> hole, const TieBreak& tie) {
  std::vector<uint8_t> covered(period, 0);
  std::vector<ResidueClass> family;
  for (const uint32_t n : moduli) {
    const std::vector<uint32_t> best =
        best_residues(covered, n, hole ? std::optional<uint32_t>(*hole % n) : std::nullopt);
    if (best.empty()) continue;
    const uint32_t a = best[tie ? tie(best) : 0];
    for (uint32_t r = a; r < period; r += n) covered[r] = 1;
    family.push_back({n, a});
  }
  return family;
}

}  // namespace amberlode::oracle

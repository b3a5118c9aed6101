// The pass that forms the irredundant subfamily; see irredundant.h.
#include "verify/irredundant.h"

#include <algorithm>
#include <numeric>

namespace amberlode {

std::optional<std::vector<uint64_t>> irredundant_subfamily(std::span<const size_t> last,
                                                           std::vector<uint8_t> sole,
                                                           const FirstKept& first_kept) {
  const size_t m = last.size();
  DecisionOrder order;
  order.by_rank.resize(m);
  std::iota(order.by_rank.begin(), order.by_rank.end(), size_t{0});
  std::sort(order.by_rank.begin(), order.by_rank.end(),
            [&](size_t a, size_t b) { return last[a] < last[b]; });
  order.rank.resize(m);
  for (size_t r = 0; r < m; ++r) order.rank[order.by_rank[r]] = r;

  std::vector<uint8_t> kept = std::move(sole);
  size_t from = 0;  // the classes of lower rank are decided
  for (;;) {
    // Nothing left to decide (a minimal family has every class kept from the start).
    bool pending = false;
    for (size_t r = from; r < m && !pending; ++r) pending = !kept[order.by_rank[r]];
    if (!pending) break;
    const std::optional<size_t> first = first_kept(order, kept, from);
    if (!first) return std::nullopt;
    if (*first >= m) break;
    kept[order.by_rank[*first]] = 1;
    from = *first + 1;
  }
  std::vector<uint64_t> numbers;
  for (size_t j = 0; j < m; ++j) {
    if (kept[j]) numbers.push_back(last[j] + 1);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace amberlode

// The canonical form of a proof node; see node.h.
#include "verify/certificate/node.h"

#include <algorithm>
#include <numeric>

namespace amberlode {

uint64_t reduce_node(std::vector<NodeClass>* node, size_t maximal_prefix) {
  std::vector<NodeClass>& v = *node;
  if (maximal_prefix == 0) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }
  if (!v.empty() && v.front().modulus == 1) {
    v.assign(1, NodeClass{1, 0});
    return 1;
  }
  // The runs of equal moduli, smallest first: a class r (mod m) lies inside another one
  // exactly when a smaller modulus m2 of the node divides m and r mod m2 is one of that
  // modulus's residues (sorted within its run, so found by a binary search).
  struct Run {
    uint64_t modulus;
    size_t begin;
    size_t end;
  };
  std::vector<Run> runs;
  for (size_t j = 0; j < v.size(); ++j) {
    if (runs.empty() || runs.back().modulus != v[j].modulus) runs.push_back({v[j].modulus, j, j});
    runs.back().end = j + 1;
  }
  uint64_t work = v.size();
  std::vector<uint8_t> inside(v.size(), 0);
  bool any = false;
  for (size_t b = 1; b < runs.size(); ++b) {
    const Run& outer = runs[b];
    const size_t from = std::max(outer.begin, maximal_prefix);
    if (from >= outer.end) continue;
    // The smaller moduli in increasing order, until every class of this modulus is known
    // to lie inside one: a class inside another is most often inside one of small modulus.
    size_t open = outer.end - from;
    for (size_t a = 0; a < b && open > 0; ++a) {
      const Run& inner = runs[a];
      ++work;
      if (outer.modulus % inner.modulus != 0) continue;
      const auto first = v.begin() + static_cast<std::ptrdiff_t>(inner.begin);
      const auto last = v.begin() + static_cast<std::ptrdiff_t>(inner.end);
      for (size_t j = from; j < outer.end; ++j) {
        if (inside[j] != 0) continue;
        const NodeClass probe{inner.modulus, v[j].residue % inner.modulus};
        ++work;
        if (std::binary_search(first, last, probe)) {
          inside[j] = 1;
          any = true;
          --open;
        }
      }
    }
  }
  if (any) {
    size_t out = 0;
    for (size_t j = 0; j < v.size(); ++j) {
      if (inside[j] == 0) v[out++] = v[j];
    }
    v.resize(out);
  }
  return work;
}

uint64_t node_period(std::span<const NodeClass> node) {
  uint64_t m = 1;
  for (const NodeClass& c : node) {
    // Exact: both divide a common period below 2^64, and so does their lcm.
    m = m / std::gcd(m, c.modulus) * c.modulus;
  }
  return m;
}

}  // namespace amberlode

// The split on a prime; see split_plan.h. Keys are found by sorting the classes along the
// trie of their digits in base p (lowest digit first): a key comes before every key inside
// it, so one stack walk gives each key its parent, the deepest key that contains it. The
// keys just inside a key are exactly those whose parent it is, and they are disjoint.
#include "verify/certificate/split_plan.h"

#include <algorithm>
#include <tuple>

namespace amberlode {

SplitPlan::SplitPlan(std::span<const NodeClass> node, uint64_t prime) : prime_(prime) {
  const uint64_t p = prime;
  std::vector<unsigned> depth(node.size());
  projected_.resize(node.size());
  for (size_t j = 0; j < node.size(); ++j) {
    uint64_t m = node[j].modulus;
    unsigned g = 0;
    while (m % p == 0) {
      m /= p;
      ++g;
    }
    depth[j] = g;
    projected_[j] = {m, node[j].residue % m};
    exponent_ = std::max(exponent_, g);
  }
  const unsigned e = exponent_;
  // Exact: p^e divides a modulus of the node, which divides a period below 2^64.
  power_.assign(e + 1, 1);
  for (unsigned i = 1; i <= e; ++i) power_[i] = power_[i - 1] * p;

  link_children(make_keys(sorted_entries(node, depth)));
  for (size_t k = 0; k < keys_.size(); ++k) {
    // The keys just inside are disjoint, so their sum is at most p^(e - d).
    if (keys_[k].inner_sum != power_[e - keys_[k].depth]) {
      groups_.push_back({keys_[k].depth, keys_[k].residue, static_cast<uint32_t>(k)});
    }
  }
  std::sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) {
    return std::tie(a.depth, a.residue) < std::tie(b.depth, b.residue);
  });
}

std::vector<SplitPlan::Entry> SplitPlan::sorted_entries(std::span<const NodeClass> node,
                                                        std::span<const unsigned> depth) {
  const uint64_t p = prime_;
  const unsigned e = exponent_;
  std::vector<Entry> entries;
  entries.reserve(node.size() + 1);
  entries.push_back({0, 0, 0, NONE});  // the key (0, 0), present with no class
  for (size_t j = 0; j < node.size(); ++j) {
    const unsigned g = depth[j];
    uint64_t x = node[j].residue;
    uint64_t order = 0;  // below p^e: the digits, each below p, weigh p^(e - 1 - i)
    for (unsigned i = 0; i < g; ++i) {
      order += x % p * power_[e - 1 - i];
      x /= p;
    }
    // Exact: j < the node's size, far below 2^32.
    entries.push_back({order, g, node[j].residue % power_[g], static_cast<uint32_t>(j)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.order, a.depth, a.position) < std::tie(b.order, b.depth, b.position);
  });
  work_ += entries.size() * (e + 1);
  return entries;
}

std::vector<std::pair<uint32_t, uint32_t>> SplitPlan::make_keys(const std::vector<Entry>& entries) {
  const unsigned e = exponent_;
  order_.reserve(entries.size());
  std::vector<uint32_t> stack;
  std::vector<std::pair<uint32_t, uint32_t>> edges;  // (parent, child) in trie order
  for (size_t i = 0; i < entries.size();) {
    size_t end = i;
    const auto first = static_cast<uint32_t>(order_.size());
    while (end < entries.size() && entries[end].order == entries[i].order &&
           entries[end].depth == entries[i].depth) {
      if (entries[end].position != NONE) order_.push_back(entries[end].position);
      ++end;
    }
    const auto k = static_cast<uint32_t>(keys_.size());
    keys_.push_back({entries[i].depth, entries[i].residue, entries[i].order, NONE, first,
                     static_cast<uint32_t>(order_.size()), 0, 0, 0});
    const Key& key = keys_.back();
    while (!stack.empty()) {
      const Key& top = keys_[stack.back()];
      if (top.depth < key.depth && key.residue % power_[top.depth] == top.residue) break;
      stack.pop_back();
      ++work_;
    }
    if (!stack.empty()) {
      keys_[k].parent = stack.back();
      keys_[stack.back()].inner_sum += power_[e - keys_[k].depth];
      edges.emplace_back(stack.back(), k);
    }
    stack.push_back(k);
    i = end;
  }
  return edges;
}

void SplitPlan::link_children(const std::vector<std::pair<uint32_t, uint32_t>>& edges) {
  // The children of each key, in trie order (a stable bucket sort of the edges by parent).
  for (const auto& [parent, child] : edges) ++keys_[parent].child_count;
  uint32_t at = 0;
  for (Key& k : keys_) {
    k.first_child = at;
    at += k.child_count;
    k.child_count = 0;
  }
  children_.resize(edges.size());
  for (const auto& [parent, child] : edges) {
    Key& k = keys_[parent];
    children_[k.first_child + k.child_count++] = child;
  }
}

void SplitPlan::active_positions(const Group& group, std::vector<uint32_t>* positions) const {
  positions->clear();
  for (uint32_t k = group.key; k != NONE; k = keys_[k].parent) {
    positions->insert(positions->end(), order_.begin() + keys_[k].first,
                      order_.begin() + keys_[k].last);
  }
}

uint64_t SplitPlan::member(const Group& group) const {
  const uint64_t p = prime_;
  const Key& key = keys_[group.key];
  // t = value (mod p^level), inside none of `inner`, the keys just inside K that share
  // those digits; a digit that none of them has at this level ends the search.
  std::vector<uint32_t> inner(children_.begin() + key.first_child,
                              children_.begin() + key.first_child + key.child_count);
  uint64_t value = key.residue;
  unsigned level = key.depth;
  std::vector<std::pair<uint64_t, uint32_t>> by_digit;
  while (!inner.empty()) {
    by_digit.clear();
    for (const uint32_t k : inner) {
      by_digit.emplace_back(keys_[k].residue / power_[level] % p, k);
    }
    std::sort(by_digit.begin(), by_digit.end());
    uint64_t free_digit = 0;
    for (const auto& [digit, k] : by_digit) {
      if (digit > free_digit) break;
      free_digit = digit + 1;
    }
    if (free_digit < p) return value + free_digit * power_[level];
    // Every digit is taken (so p is at most the number of keys): the first digit whose
    // keys leave part of it free. One exists, for the group is nonempty.
    size_t next = by_digit.size();
    for (size_t i = 0; i < by_digit.size();) {
      size_t end = i;
      uint64_t sum = 0;
      bool whole = false;
      while (end < by_digit.size() && by_digit[end].first == by_digit[i].first) {
        const Key& k = keys_[by_digit[end].second];
        whole = whole || k.depth == level + 1;
        sum += power_[exponent_ - k.depth];
        ++end;
      }
      if (!whole && sum < power_[exponent_ - level - 1]) {
        next = i;
        inner.clear();
        for (size_t j = i; j < end; ++j) inner.push_back(by_digit[j].second);
        break;
      }
      i = end;
    }
    if (next == by_digit.size()) return value;  // not reached for a nonempty group
    value += by_digit[next].first * power_[level];
    ++level;
  }
  return value;
}

}  // namespace amberlode

// Coverage counted along the prime split of the period: with q = p^e exactly dividing the
// period P of a family and P = q * M, a residue is the pair (r mod q, r mod M), and the
// classes that hold residues with r = t (mod q) project to a family over Z/M. The counts
// over Z/P (uncovered residues, the multiplicity histogram, what each class alone covers)
// are the sums of the projected families' counts, each weighted by how many values t share
// it. Values t that no class tells apart (the p-adic digits of the residues, walked as a
// trie) share one projected family, equal projected families met again are counted once
// (a memo keyed by class positions and primes still to split), and a short period ends in
// a marking of its residues: the prime split of verify/split/. The smallest holes are
// found by a search over the same tree, residues rebuilt by the Chinese remainder theorem.
// Every count is exact; the counter spends at most its work budget and then says so
// instead of answering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "verify/split/budget.h"

namespace amberlode {

// One distinct class of a family, with the number of its copies (at least 1). The
// modulus is at least 1 and divides the period; the residue is below the modulus.
struct WeightedClass {
  uint64_t modulus;
  uint64_t residue;
  uint64_t weight;
};

// (m, c): c residues are covered exactly m times (weights summed); m increasing, c > 0.
using Histogram = std::vector<std::pair<uint64_t, uint64_t>>;

class Counter {
 public:
  // `period` is below 2^64 and a multiple of every modulus. The counter keeps its own
  // copy of the classes. It splits the primes of `first` (a divisor of the period) before
  // the others, each smallest first; every answer is the same in any order, only its
  // cost differs. The budget is shared with whoever else the caller gives it to.
  Counter(std::span<const WeightedClass> classes, uint64_t period, WorkBudget* budget,
          uint64_t first = 1);
  ~Counter();
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

  // Each answer is nullopt when the budget ran out before it was complete.
  std::optional<uint64_t> uncovered();
  std::optional<Histogram> histogram();
  // Per class in the order given: the residues it alone covers (0 for a class with
  // copies, which never covers a residue alone).
  std::optional<std::vector<uint64_t>> private_counts();
  // The `count` smallest uncovered residues below `below`, increasing (fewer when there
  // are fewer). Nothing is reserved beyond the holes found.
  std::optional<std::vector<uint64_t>> smallest_holes(size_t count, uint64_t below);

  // For n dividing the period: counts[r], r = 0..n-1, is the number of residues x of the
  // period in no class with x = r (mod n). The split runs along the primes of n first, so
  // the cost is that of one count and n entries (n counts are allocated: the caller bounds n).
  std::optional<std::vector<uint64_t>> uncovered_by_residue(uint64_t n);
  // For n dividing the period and a < n: the number of residues x of the period in no
  // class with x = a (mod n), counted over the family restricted to that class (restrict.h).
  std::optional<uint64_t> uncovered_in_class(uint64_t n, uint64_t a);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace amberlode

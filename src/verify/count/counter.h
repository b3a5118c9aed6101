// Coverage counted along the prime split of the period: with q = p^e exactly dividing the
// period P of a family and P = q * M, a residue is the pair (r mod q, r mod M), and the
// classes that hold residues with r = t (mod q) project to a family over Z/M. The counts
// over Z/P (uncovered residues, the multiplicity histogram, what each class alone covers)
// are the sums of the projected families' counts, each weighted by how many values t share
// it. Values t that no class tells apart (the p-adic digits of the residues, walked as a
// trie) share one projected family, equal projected families met again are counted once
// (a memo keyed by class positions and primes still to split), and a short period ends in
// a marking of its residues. The smallest holes are found by a search over the same tree,
// residues rebuilt by the Chinese remainder theorem. Every count is exact; the counter
// spends at most its work budget and then says so instead of answering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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

// Work shared by every counter of one analysis: about one unit per class looked at in a
// node of the split, per residue marked, per hole candidate tried.
struct CountBudget {
  uint64_t limit = 0;
  uint64_t spent = 0;
  bool spend(uint64_t work) {
    spent += work;
    return spent <= limit;
  }
};

class Counter {
 public:
  // `period` is below 2^64 and a multiple of every modulus. The classes are not copied:
  // they must outlive the counter.
  Counter(std::span<const WeightedClass> classes, uint64_t period, CountBudget* budget);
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

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace amberlode

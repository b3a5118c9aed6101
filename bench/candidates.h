// The heavy candidates of the sweep benchmark, built in-process: WORST (every divisor of a
// period with 768 divisors, residues chosen greedily to cover everything), LATE-FAIL and
// EARLY-FAIL (the same moduli with exactly one residue left uncovered, at L - 1 or near
// 1000), BIG-PASS (a minimal covering system of a long period) and TINY (the classic
// covering of period 12), plus greedy covers of a range of periods for the scaling plot.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "verify/residue_class.h"

namespace amberlode::bench {

struct Candidate {
  std::string name;
  uint32_t period = 0;
  std::vector<ResidueClass> classes;  // admitted: moduli increasing, each dividing period
};

// 99459360 = 2^5 3^3 5 7 11 13 23, the period up to 10^8 with the most divisors (768).
inline constexpr uint32_t WORST_PERIOD = 99459360;
// 73513440 = 2^5 3^3 5 7 11 13 17, also with 768 divisors.
inline constexpr uint32_t BIG_PASS_PERIOD = 73513440;
// Where EARLY-FAIL leaves its one residue uncovered.
inline constexpr uint32_t EARLY_HOLE = 1000;

// The divisors of `period` above 1, increasing.
std::vector<uint32_t> divisors_above_one(uint32_t period);

// Residues for `moduli` (increasing divisors of `period` with least common multiple
// `period`), each chosen in turn to cover the most residues not yet covered (the smallest
// such residue on a tie), never covering `hole` if one is given. Returns nothing when
// some residue other than the hole stays uncovered.
std::optional<std::vector<uint32_t>> greedy_residues(std::span<const uint32_t> moduli,
                                                     uint32_t period, std::optional<uint32_t> hole);

// The greedy cover by every divisor above 1 of `period`, named `name`.
Candidate all_divisor_cover(std::string name, uint32_t period, std::optional<uint32_t> hole = {});

Candidate worst();
Candidate late_fail();
Candidate early_fail();
Candidate big_pass();
Candidate tiny();
// Families built to make the split work hard (many primes, classes that tell every branch
// apart, no small moduli); greedy, so some cover and some do not.
std::vector<Candidate> adversarial();

// WORST lifted to a larger period L * s, s the product of `primes` (new primes): every
// divisor above 1 of L * s as a modulus, the divisor e * t (e | L, t | s) with WORST's
// residue for e (0 for e = 1), in increasing order. WORST's own classes are among them and
// cover, so the family covers; its class 0 mod 5 (index 3, the fourth divisor as in
// WORST) still has no residue of its own, and the three before it each have one.
struct LiftedFamily {
  std::string name;  // "all-divisors/99459360*17*..."
  std::vector<ResidueClass> classes;
  u128 period;
};
LiftedFamily lifted_worst(const Candidate& worst, std::span<const uint64_t> primes);

// The candidate as a file: cutoff (the largest modulus), count, then the classes.
std::string candidate_text(const Candidate& candidate);

// `family` with its last class replaced by `cover` scaled into it (the classes
// last.residue + last.modulus * c): a cover stays a cover, a minimal one stays minimal.
std::vector<ResidueClass> substitute_last(std::vector<ResidueClass> family,
                                          const std::vector<ResidueClass>& cover);

// Every divisor of 720720 from 5 up (236 of them) with random residues (the same ones each
// run): the family of a typical local search.
std::vector<ResidueClass> local_search_classes();

}  // namespace amberlode::bench

// Building the benchmark candidates; see candidates.h.
#include "candidates.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

#include "verify/sweep/sweep.h"

namespace amberlode::bench {

std::vector<uint32_t> divisors_above_one(uint32_t period) {
  std::vector<uint32_t> low;
  std::vector<uint32_t> high;
  for (uint32_t d = 1; d <= period / d; ++d) {
    if (period % d != 0) continue;
    low.push_back(d);
    if (d != period / d) high.push_back(period / d);
  }
  low.insert(low.end(), high.rbegin(), high.rend());
  low.erase(low.begin());  // 1
  return low;
}

namespace {

// The greedy choice itself: residues for `moduli`, with the least common multiple of the
// moduli and the number of residues modulo it left uncovered.
struct GreedyChoice {
  std::vector<uint32_t> residues;
  uint64_t lcm = 1;
  size_t uncovered = 0;
};

GreedyChoice greedy_choice(std::span<const uint32_t> moduli, std::optional<uint32_t> hole) {
  // The uncovered residues are periodic with the least common multiple `lcm` of the
  // moduli taken so far, so they are kept as residues modulo that alone and unfolded only
  // as it grows. Every kept residue stands for period / lcm residues modulo the period,
  // the same number for all, so counting kept residues ranks the choices exactly. The
  // hole is never covered, so the residue class that holds it is never dropped.
  std::vector<uint32_t> uncovered = {0};
  GreedyChoice out;
  uint64_t& lcm = out.lcm;
  std::vector<uint64_t> count;
  for (const uint32_t n : moduli) {
    const uint64_t next = std::lcm(lcm, uint64_t{n});
    const size_t size = uncovered.size();
    for (uint64_t t = 1; t < next / lcm; ++t) {
      for (size_t i = 0; i < size; ++i) {
        uncovered.push_back(static_cast<uint32_t>(uncovered[i] + t * lcm));
      }
    }
    lcm = next;
    // The residue that must stay uncovered is never chosen; with nothing left to cover
    // (beyond it), every choice ties and the smallest allowed residue is taken.
    const uint32_t banned = hole ? *hole % n : n;
    uint32_t best = banned == 0 ? 1 : 0;
    if (uncovered.size() > (hole ? 1 : 0)) {
      count.assign(n, 0);
      for (const uint32_t u : uncovered) ++count[u % n];
      for (uint32_t a = 0; a < n; ++a) {
        if (a != banned && count[a] > count[best]) best = a;
      }
      std::erase_if(uncovered, [&](uint32_t u) { return u % n == best; });
    }
    out.residues.push_back(best);
  }
  out.uncovered = uncovered.size();
  return out;
}

}  // namespace

std::optional<std::vector<uint32_t>> greedy_residues(std::span<const uint32_t> moduli,
                                                     uint32_t period,
                                                     std::optional<uint32_t> hole) {
  GreedyChoice choice = greedy_choice(moduli, hole);
  const size_t left = hole ? 1 : 0;
  if (choice.lcm != period || choice.uncovered != left) return std::nullopt;
  return std::move(choice.residues);
}

Candidate all_divisor_cover(std::string name, uint32_t period, std::optional<uint32_t> hole) {
  const std::vector<uint32_t> moduli = divisors_above_one(period);
  const auto residues = greedy_residues(moduli, period, hole);
  if (!residues) throw std::runtime_error(name + ": the greedy choice leaves residues uncovered");
  Candidate c{std::move(name), period, {}};
  for (size_t j = 0; j < moduli.size(); ++j) c.classes.push_back({moduli[j], (*residues)[j]});
  return c;
}

Candidate worst() { return all_divisor_cover("WORST", WORST_PERIOD); }
Candidate late_fail() { return all_divisor_cover("LATE-FAIL", WORST_PERIOD, WORST_PERIOD - 1); }
Candidate early_fail() { return all_divisor_cover("EARLY-FAIL", WORST_PERIOD, EARLY_HOLE); }

Candidate big_pass() {
  // Moduli from 8 up: with the small ones the greedy cover would be a dozen classes.
  std::vector<uint32_t> moduli;
  for (const uint32_t d : divisors_above_one(BIG_PASS_PERIOD)) {
    if (d >= 8) moduli.push_back(d);
  }
  const auto residues = greedy_residues(moduli, BIG_PASS_PERIOD, std::nullopt);
  if (!residues) throw std::runtime_error("BIG-PASS: the greedy choice leaves residues uncovered");

  // Dropping, in file order, each class none of whose residues it covers alone is the
  // same as dropping the first inessential class one at a time until none is left: a
  // class with a residue of its own keeps it when other classes go. Coverage counts
  // over the whole period make each test a walk along the class.
  const uint32_t period = BIG_PASS_PERIOD;
  std::vector<uint16_t> counts(period, 0);
  // Through a plain pointer: the tests build this family in unoptimised builds too.
  uint16_t* const count = counts.data();
  for (size_t j = 0; j < moduli.size(); ++j) {
    for (uint32_t r = (*residues)[j]; r < period; r += moduli[j]) ++count[r];
  }
  Candidate c{"BIG-PASS", period, {}};
  std::vector<uint32_t> witness;  // for each kept class, a residue only it covers
  for (size_t j = 0; j < moduli.size(); ++j) {
    const uint32_t n = moduli[j];
    uint32_t own = period;
    for (uint32_t r = (*residues)[j]; r < period && own == period; r += n) {
      if (count[r] == 1) own = r;
    }
    if (own == period) {
      for (uint32_t r = (*residues)[j]; r < period; r += n) --count[r];
    } else {
      c.classes.push_back({n, (*residues)[j]});
      witness.push_back(own);
    }
  }

  uint64_t lcm = 1;
  for (const ResidueClass& k : c.classes) lcm = std::lcm(lcm, static_cast<uint64_t>(k.modulus));
  if (lcm != period) throw std::runtime_error("BIG-PASS: the kept moduli have a shorter period");

  // Spot checks by plain arithmetic, apart from any sweep: each witness lies in its own
  // class alone, and residues spread over the period are covered.
  const auto covering = [&](u128 r) {
    size_t hits = 0;
    for (const ResidueClass& k : c.classes) hits += r % k.modulus == k.residue ? 1 : 0;
    return hits;
  };
  for (size_t j = 0; j < c.classes.size(); ++j) {
    if (witness[j] % c.classes[j].modulus != c.classes[j].residue || covering(witness[j]) != 1) {
      throw std::runtime_error("BIG-PASS: a class has no residue of its own");
    }
  }
  for (uint32_t r = 0; r < period; r += 7919) {
    if (covering(r) == 0) throw std::runtime_error("BIG-PASS: a residue is uncovered");
  }
  return c;
}

Candidate tiny() { return {"TINY", 12, {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}}}; }

std::vector<Candidate> adversarial() {
  const auto family = [](std::string name, uint32_t period, bool (*keep)(uint32_t)) {
    std::vector<uint32_t> moduli;
    for (const uint32_t d : divisors_above_one(period)) {
      if (keep(d)) moduli.push_back(d);
    }
    const GreedyChoice choice = greedy_choice(moduli, std::nullopt);
    Candidate c{std::move(name), static_cast<uint32_t>(choice.lcm), {}};
    for (size_t j = 0; j < moduli.size(); ++j) c.classes.push_back({moduli[j], choice.residues[j]});
    return c;
  };
  // 2^2 3^2 5 7 11 13 17 19: eight primes, 576 divisors.
  constexpr uint32_t PRIMES_PERIOD = 58198140;
  // BIG-PASS without one class: the holes are exactly that class's own residues.
  const auto without = [](std::string name, size_t j) {
    Candidate c = big_pass();
    c.name = std::move(name);
    c.classes.erase(c.classes.begin() + static_cast<ptrdiff_t>(j));
    return c;
  };
  // A greedy family from 16 up, which leaves holes, all its residues shifted so that its
  // smallest hole (1021) moves to L - 1: the others land anywhere.
  Candidate shifted = family("ADV-SHIFTED", WORST_PERIOD, [](uint32_t d) { return d >= 16; });
  const uint32_t shift = WORST_PERIOD - 1 - 1021;
  for (ResidueClass& k : shifted.classes) k.residue = (k.residue + shift) % k.modulus;
  return {
      without("ADV-BIG-PASS-LAST", 170),
      without("ADV-BIG-PASS-MIDDLE", 85),
      shifted,
      family("ADV-PRIMES", PRIMES_PERIOD, [](uint32_t) { return true; }),
      // Every modulus even: every class tells the residues mod 32 apart.
      family("ADV-EVEN", WORST_PERIOD, [](uint32_t d) { return d % 2 == 0; }),
      // Moduli from 16 up, and from 24 up: the greedy cover needs many more classes, and
      // fewer of them are cheap to split.
      family("ADV-FROM16", WORST_PERIOD, [](uint32_t d) { return d >= 16; }),
      family("ADV-FROM24", PRIMES_PERIOD, [](uint32_t d) { return d >= 24; }),
      family("ADV-FROM40", WORST_PERIOD, [](uint32_t d) { return d >= 40; }),
      // Moduli divisible by 23, the largest prime of WORST's period, and the small ones.
      family("ADV-WIDE", WORST_PERIOD, [](uint32_t d) { return d % 23 == 0 || d <= 12; }),
  };
}

std::string candidate_text(const Candidate& candidate) {
  std::string text = to_decimal(candidate.classes.back().modulus) + " " +
                     std::to_string(candidate.classes.size()) + "\n";
  for (const ResidueClass& c : candidate.classes) {
    text += to_decimal(c.modulus) + " " + to_decimal(c.residue) + "\n";
  }
  return text;
}

LiftedFamily lifted_worst(const Candidate& worst, std::span<const uint64_t> primes) {
  std::vector<std::pair<uint64_t, uint64_t>> by_divisor = {{1, 0}};
  for (const ResidueClass& c : worst.classes) {
    by_divisor.push_back({static_cast<uint64_t>(c.modulus), static_cast<uint64_t>(c.residue)});
  }
  std::vector<uint64_t> factors = {1};
  u128 period = worst.period;
  std::string name = "all-divisors/" + std::to_string(worst.period);
  for (const uint64_t p : primes) {
    const size_t n = factors.size();
    for (size_t i = 0; i < n; ++i) factors.push_back(factors[i] * p);
    period *= p;
    name.append("*").append(std::to_string(p));
  }
  std::vector<ResidueClass> classes;
  for (const auto& [e, a] : by_divisor) {
    for (const uint64_t t : factors) {
      if (e * t > 1) classes.push_back({u128{e} * t, a});
    }
  }
  std::sort(classes.begin(), classes.end(),
            [](const ResidueClass& x, const ResidueClass& y) { return x.modulus < y.modulus; });
  return {name, classes, period};
}

std::vector<ResidueClass> substitute_last(std::vector<ResidueClass> family,
                                          const std::vector<ResidueClass>& cover) {
  const ResidueClass last = family.back();
  family.pop_back();
  for (const ResidueClass& c : cover) {
    family.push_back({last.modulus * c.modulus, last.residue + last.modulus * c.residue});
  }
  return family;
}

std::vector<ResidueClass> local_search_classes() {
  std::mt19937_64 rng(720720);
  std::vector<ResidueClass> classes;
  for (uint32_t d = 5; d <= 720720; ++d) {
    if (720720 % d == 0) classes.push_back({d, rng() % d});
  }
  return classes;
}

}  // namespace amberlode::bench

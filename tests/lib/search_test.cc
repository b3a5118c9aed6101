// The search state as a library call: every value it gives, after random moves and
// activations on random families (strict and lenient, repeated moduli, near-covers), held
// to the report and the check of the same residues; the caller's slips and the families it
// refuses; periods beyond the per-residue counts against their product structure.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "oracle/chunked_marking.h"
#include "support/sanitizers.h"

namespace amberlode {
namespace {

using Kind = SearchError::Kind;

// The report's figures of the active classes, scaled from their period L' to the state's L.
void expect_report_values(const SearchState& state, u128 cutoff) {
  const std::vector<ResidueClass> active = state.active_classes();
  const u128 period = state.period();
  if (active.empty()) {
    EXPECT_EQ(state.uncovered(), period);
    return;
  }
  ReportOptions options;
  options.holes = static_cast<size_t>(period);
  const Report r = report_classes(cutoff, active, options);
  ASSERT_EQ(r.analysis, Analysis::analysed) << verdict_line(r.verdict);
  const u128 scale = period / r.period;
  EXPECT_EQ(state.uncovered(), r.uncovered_count * scale);
  // The holes modulo L are the report's holes modulo L', repeated.
  std::vector<u128> holes;
  for (u128 m = 0; m < scale; ++m) {
    for (const u128 h : r.first_holes) holes.push_back(h + m * r.period);
  }
  std::sort(holes.begin(), holes.end());
  holes.resize(std::min<size_t>(holes.size(), 7));
  EXPECT_EQ(state.first_holes(7), holes);
  size_t j = 0;
  for (size_t i = 0; i < state.size(); ++i) {
    if (!state.active(i)) {
      EXPECT_EQ(state.private_count(i), 0u);
      continue;
    }
    EXPECT_EQ(state.private_count(i), r.classes[j++].private_count * scale) << "class " << i;
  }
  const Verdict v = state.verdict();
  EXPECT_EQ(v.kind, r.verdict.kind);
  EXPECT_EQ(v.reason, r.verdict.reason);
}

// The gains of class i, each from a report of the family with class i active at r.
void expect_gains(const SearchState& state, size_t i, u128 cutoff) {
  const std::vector<uint64_t> gains = state.gains(i);
  ASSERT_EQ(gains.size(), state.modulus(i));
  for (uint64_t r = 0; r < state.modulus(i); ++r) {
    SearchState there = state;
    there.set_active(i, true);
    there.move(i, r);
    const Report rep = report_classes(cutoff, there.active_classes());
    EXPECT_EQ(gains[r], rep.uncovered_count * (state.period() / rep.period)) << "r " << r;
  }
  EXPECT_EQ(state.best_residue(i), std::min_element(gains.begin(), gains.end()) - gains.begin());
}

struct RandomFamily {
  std::vector<ResidueClass> classes;
  u128 cutoff = 0;
};

// Divisors of one of a few small periods: strict (distinct, increasing, canonical) or
// lenient (any order, repeats, a modulus of 1, residues at or above their moduli), or a
// near-cover (Erdős's covering of 12 with one residue moved, and more classes after it).
RandomFamily random_family(std::mt19937_64& rng) {
  static const uint64_t PERIODS[] = {12, 24, 36, 48, 60, 72, 90, 120, 144, 180, 240, 360};
  const uint64_t period = PERIODS[rng() % std::size(PERIODS)];
  std::vector<uint64_t> divisors;
  for (uint64_t d = 2; d <= period; ++d) {
    if (period % d == 0) divisors.push_back(d);
  }
  RandomFamily f;
  switch (rng() % 3) {
    case 0: {  // strict
      std::shuffle(divisors.begin(), divisors.end(), rng);
      divisors.resize(2 + rng() % (divisors.size() - 1));
      std::sort(divisors.begin(), divisors.end());
      for (const uint64_t n : divisors) f.classes.push_back({n, rng() % n});
      break;
    }
    case 1: {  // lenient
      const size_t k = 2 + rng() % 10;
      for (size_t i = 0; i < k; ++i) {
        const uint64_t n = rng() % 12 == 0 ? 1 : divisors[rng() % divisors.size()];
        f.classes.push_back({n, rng() % (2 * n)});
        if (rng() % 4 == 0) f.classes.push_back(f.classes.back());  // a copy
      }
      break;
    }
    default: {  // near-cover
      f.classes = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
      f.classes[rng() % 5].residue ^= 1;
      for (size_t i = rng() % 4; i > 0; --i) {
        const uint64_t n = divisors[rng() % divisors.size()];
        f.classes.push_back({n, rng() % n});
      }
      break;
    }
  }
  for (const ResidueClass& c : f.classes) f.cutoff = std::max(f.cutoff, c.modulus);
  return f;
}

TEST(SearchState, AgreesWithTheReportThroughMovesAndActivations) {
  std::mt19937_64 rng(20270102);
  for (int family = 0; family < 150; ++family) {
    const RandomFamily f = random_family(rng);
    SearchState state(f.classes);
    ASSERT_EQ(state.size(), f.classes.size());
    for (size_t i = 0; i < f.classes.size(); ++i) {
      EXPECT_EQ(state.residue(i), f.classes[i].residue % f.classes[i].modulus);
    }
    SCOPED_TRACE("family " + std::to_string(family));
    expect_report_values(state, f.cutoff);
    for (int step = 0; step < 12; ++step) {
      const size_t i = rng() % state.size();
      if (rng() % 4 == 0) {
        state.set_active(i, !state.active(i));
      } else {
        const u128 a = rng() % state.modulus(i);
        const u128 before = state.uncovered();
        const int64_t d = state.delta(i, a);
        EXPECT_EQ(state.uncovered(), before);  // delta moves nothing
        state.move(i, a);
        EXPECT_EQ(state.residue(i), a);
        // Small periods: the counts fit 64 signed bits.
        EXPECT_EQ(static_cast<int64_t>(state.uncovered()), static_cast<int64_t>(before) + d);
      }
      expect_report_values(state, f.cutoff);
      if (step % 4 == 0) expect_gains(state, rng() % state.size(), f.cutoff);
    }
  }
}

TEST(SearchState, CopiesAreIndependent) {
  const ResidueClass erdos[] = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  SearchState a(erdos);
  EXPECT_EQ(a.uncovered(), 0u);
  EXPECT_EQ(a.verdict().kind, Verdict::Kind::pass);
  SearchState b = a;
  b.move(4, 11);
  EXPECT_EQ(b.uncovered(), 1u);
  EXPECT_EQ(b.first_holes(3), std::vector<u128>{7});
  EXPECT_EQ(a.uncovered(), 0u);
  a = b;
  EXPECT_EQ(a.residue(4), 11u);
  EXPECT_EQ(a.best_residue(4), 7u);
}

// What each call throws, and that the state is as it was afterwards.
TEST(SearchState, SlipsAreErrorsThatChangeNothing) {
  const ResidueClass erdos[] = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  SearchState state(erdos);
  state.set_active(1, false);
  struct Case {
    const char* call;
    void (*run)(SearchState&);
    Kind kind;
    const char* what;
  };
  const Case cases[] = {
      {"move index", [](SearchState& s) { s.move(5, 0); }, Kind::bad_index,
       "class index 5 is outside 0..4"},
      {"move residue", [](SearchState& s) { s.move(2, 4); }, Kind::bad_residue,
       "residue 4 is outside 0..3 for class index 2"},
      {"move huge residue", [](SearchState& s) { s.move(0, ~u128{0}); }, Kind::bad_residue,
       "residue 340282366920938463463374607431768211455 is outside 0..1 for class index 0"},
      {"delta index", [](SearchState& s) { (void)s.delta(99, 0); }, Kind::bad_index,
       "class index 99 is outside 0..4"},
      {"delta residue", [](SearchState& s) { (void)s.delta(4, 12); }, Kind::bad_residue,
       "residue 12 is outside 0..11 for class index 4"},
      {"inactive residue", [](SearchState& s) { s.move(1, 3); }, Kind::bad_residue,
       "residue 3 is outside 0..2 for class index 1"},
      {"gains", [](SearchState& s) { (void)s.gains(5); }, Kind::bad_index,
       "class index 5 is outside 0..4"},
      {"best residue", [](SearchState& s) { (void)s.best_residue(7); }, Kind::bad_index,
       "class index 7 is outside 0..4"},
      {"set_active", [](SearchState& s) { s.set_active(5, true); }, Kind::bad_index,
       "class index 5 is outside 0..4"},
      {"private count", [](SearchState& s) { (void)s.private_count(5); }, Kind::bad_index,
       "class index 5 is outside 0..4"},
      {"residue", [](SearchState& s) { (void)s.residue(5); }, Kind::bad_index,
       "class index 5 is outside 0..4"},
      {"modulus", [](SearchState& s) { (void)s.modulus(~size_t{0}); }, Kind::bad_index,
       "class index 18446744073709551615 is outside 0..4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const u128 before = state.uncovered();
    try {
      c.run(state);
      ADD_FAILURE() << "no error";
    } catch (const SearchError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_STREQ(e.what(), c.what);
    }
    EXPECT_EQ(state.uncovered(), before);
    EXPECT_EQ(state.active_classes(), (std::vector<ResidueClass>{{2, 0}, {4, 1}, {6, 5}, {12, 7}}));
  }
}

TEST(SearchState, RefusesWhatItCannotHold) {
  struct Case {
    std::vector<ResidueClass> classes;
    SearchOptions options;
    Kind kind;
    const char* what;
  };
  const u128 big = u128{1} << 100;
  const Case cases[] = {
      {{}, {}, Kind::refused, "an empty family has no class to move"},
      {{{2, 0}, {0, 0}}, {}, Kind::refused, "class index 1 has modulus 0"},
      {{{big, 0}, {big - 1, 0}, {3, 0}},
       {~u128{0}, 0},
       Kind::refused,
       "exact period 1267650600228229401496703205376 exceeds the period limit "
       "18446744073709551615"},
      {{{u128{1} << 63, 0}, {big + 1, 0}},
       {~u128{0}, DEFAULT_WORK_BUDGET},
       Kind::refused,
       "least common multiple overflows 128-bit exact arithmetic"},
      {{{10007, 0}, {10009, 0}, {10037, 0}},
       {},
       Kind::refused,
       "exact period 100160063 exceeds the period limit 100000000"},
      {{{2, 0}, {3, 0}, {5, 0}, {7, 0}, {11, 0}, {13, 0}, {17, 0}, {19, 0}, {23, 0}, {29, 0}},
       {~u128{0}, 0},
       Kind::too_costly,
       "the count through the prime split would spend more than the work budget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const SearchState state(c.classes, c.options);
      ADD_FAILURE() << "no error";
    } catch (const SearchError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_STREQ(e.what(), c.what);
    }
    if (c.kind == Kind::refused) {
      // uncovered_count refuses the same families, an empty one for its own reason.
      const std::string want =
          c.classes.empty() ? "an empty family has no period to count residues modulo" : c.what;
      try {
        (void)uncovered_count(c.classes, c.options);
        ADD_FAILURE() << "no error from uncovered_count";
      } catch (const SearchError& e) {
        EXPECT_EQ(e.kind(), Kind::refused);
        EXPECT_EQ(e.what(), want);
      }
    }
  }
}

// Beyond the per-residue counts: Erdős's covering of 12 (one residue moved, so that residue
// 7 mod 12 is a hole) beside two classes of prime moduli p and q. Its holes are the
// residues r = 7 (mod 12) outside both, (p - 1)(q - 1) of them in each period; moving the
// class of p onto the same residue as the one of q changes that by whole classes.
TEST(SearchState, CountsBeyondThePerResiduePeriodThroughTheSplit) {
  const uint64_t p = 10007;
  const uint64_t q = 10009;
  const std::vector<ResidueClass> classes = {{2, 0},   {3, 0}, {4, 1}, {6, 5},
                                             {12, 11}, {p, 3}, {q, 5}};
  SearchOptions options;
  options.period_limit = ~u128{0};
  SearchState state(classes, options);
  ASSERT_FALSE(state.per_residue());
  EXPECT_EQ(state.period(), 12 * p * q);
  EXPECT_EQ(state.uncovered(), (p - 1) * (q - 1));
  EXPECT_EQ(uncovered_count(classes, options), (p - 1) * (q - 1));
  EXPECT_EQ(state.private_count(4), 0u);  // 12 at 11 lies in 6 at 5
  EXPECT_EQ(state.private_count(5), q - 1);
  // Class 4 back on 7 covers everything; the classes of p and q then have nothing of their own.
  EXPECT_EQ(state.delta(4, 7), -static_cast<int64_t>((p - 1) * (q - 1)));
  state.move(4, 7);
  EXPECT_EQ(state.uncovered(), 0u);
  EXPECT_EQ(state.private_count(5), 0u);
  state.move(4, 11);
  state.set_active(6, false);
  EXPECT_EQ(state.uncovered(), (p - 1) * q);
  EXPECT_EQ(state.first_holes(3), (std::vector<u128>{7, 19, 31}));
  // Class 0 on 1 leaves the even residues that 3 at 0 misses: two in six, outside p at 3.
  EXPECT_EQ(state.gains(0), (std::vector<uint64_t>{(p - 1) * q, 4 * (p - 1) * q}));
  EXPECT_EQ(state.best_residue(0), 0u);
  state.set_active(6, true);
  EXPECT_EQ(state.uncovered(), (p - 1) * (q - 1));
}

// A period above 10^8 with many divisors (2^3 3^2 5 7 11 13 17 19, 116396280), a few short
// moduli and many long ones, through random moves and a change of activity: every count
// against the period marked in chunks.
TEST(SearchState, AgreesWithChunkedMarkingBeyondTheLimit) {
  const uint64_t period = 116396280;
  std::vector<uint64_t> divisors;
  for (uint64_t d = 2; d <= period; ++d) {
    if (period % d == 0) divisors.push_back(d);
    if (d * d > period) break;
  }
  for (size_t i = divisors.size(); i-- > 0;) {
    if (divisors[i] * divisors[i] != period) divisors.push_back(period / divisors[i]);
  }
  std::mt19937_64 rng(116396280);
  std::vector<ResidueClass> classes = {{2, rng() % 2}, {3, rng() % 3}, {5, rng() % 5}};
  const int long_ones = testing::UNDER_ASAN ? 12 : 30;
  for (int i = 0; i < long_ones; ++i) {
    const uint64_t d = divisors[divisors.size() / 2 + rng() % (divisors.size() / 2)];
    classes.push_back({d, rng() % d});
  }
  SearchOptions options;
  options.period_limit = ~u128{0};
  SearchState state(classes, options);
  ASSERT_FALSE(state.per_residue());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<ResidueClass> active = state.active_classes();
    const oracle::Chunked want = oracle::mark_in_chunks(active, period);
    EXPECT_EQ(state.uncovered(), want.multiplicity[0]);
    EXPECT_EQ(uncovered_count(active, options), want.multiplicity[0]);
    std::vector<u128> holes = want.first_holes;
    holes.resize(std::min<size_t>(holes.size(), 5));
    EXPECT_EQ(state.first_holes(5), holes);
    for (size_t i = 0, j = 0; i < state.size(); ++i) {
      if (state.active(i)) {
        EXPECT_EQ(state.private_count(i), want.own[j++]) << "class " << i;
      }
    }
    // A short class moved, a long one moved, and a long one taken out.
    const size_t short_one = rng() % 3;
    state.move(short_one, (state.residue(short_one) + 1) % state.modulus(short_one));
    const size_t long_one = 3 + rng() % long_ones;
    state.move(long_one, rng() % static_cast<uint64_t>(state.modulus(long_one)));
    state.set_active(3 + rng() % long_ones, false);
  }
}

}  // namespace
}  // namespace amberlode

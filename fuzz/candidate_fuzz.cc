// Fuzz target: the whole check of a candidate, in-process, and the residue sweeps. Each
// input is used twice.
//
// As candidate text: the verdict line of check_text must be the one that an oracle gives,
// written apart from the checker from the rules alone: its own strict UTF-8 decoder, its
// own tokenizer over the 25 White_Space code points, its own number parser, its own
// admission and period in u128, and a plain marking sweep for coverage and essentiality.
// Only the quoted form of a surplus token is the checker's own (quote_token, which
// token_fuzz holds to its properties); which token is quoted is the oracle's.
// check_candidate and check_classes must agree with check_text.
//
// As a recipe for a family: a period with many divisors, then byte pairs that choose
// increasing divisors and residues (some filling the smallest residue still uncovered, so
// that families often cover). Every class of a recipe must be admitted.
//
// Every family that the oracle or the recipe admits is checked against Admission's
// invariants where Admission built it, and the fast sweep against the marking sweep and
// the literal sweep wherever each is affordable.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "candidate/quote.h"
#include "fuzz_support.h"
#include "lib/check.h"
#include "oracle/marking_sweep.h"
#include "verify/admission.h"
#include "verify/sweep/sweep.h"
#include "verify/sweep_literal.h"

namespace amberlode::fuzz {
namespace {

// The literal sweep costs period x k remainders; it runs only up to this much work.
constexpr u128 LITERAL_WORK = 2000000;

// The marking sweep holds a byte per residue; it runs on every family up to this period,
// and on any family that passes.
constexpr u128 MARKING_PERIOD = u128{1} << 22;

// gcd by Stein's binary method (the checker uses Euclid's).
UNINSTRUMENTED u128 binary_gcd(u128 u, u128 v) {
  if (u == 0) return v;
  if (v == 0) return u;
  int shift = 0;
  while (((u | v) & 1) == 0) {
    u >>= 1;
    v >>= 1;
    ++shift;
  }
  while ((u & 1) == 0) u >>= 1;
  while (v != 0) {
    while ((v & 1) == 0) v >>= 1;
    if (u > v) std::swap(u, v);
    v -= u;
  }
  return u << shift;
}

// Compares the sweeps that are affordable on an admitted family. With `needed`, returns
// the fast sweep's result in any case.
std::optional<SweepResult> compare_sweeps(std::span<const ResidueClass> classes, u128 period,
                                          bool needed) {
  if (classes.empty()) return std::nullopt;
  const u128 k = classes.size();
  const bool marking = period <= MARKING_PERIOD;
  const bool literal = period * k <= LITERAL_WORK;
  if (!needed && !marking && !literal) return std::nullopt;
  const SweepResult fast = sweep_residues(classes, period);
  if (marking)
    require(fast == oracle::marking_sweep(classes, period), "fast sweep = marking sweep");
  if (literal) {
    require(fast == sweep_residues_literal(classes, period), "fast sweep = literal sweep");
  }
  return fast;
}

// Admission's invariants on the family that it admitted.
void check_admission(const Admission& admission) {
  const std::span<const ResidueClass> classes = admission.classes();
  const u128 period = admission.period();
  u128 lcm = 1;
  u128 previous = 1;
  for (const ResidueClass& c : classes) {
    require(c.modulus >= 2 && c.modulus > previous, "moduli are at least 2 and increasing");
    require(c.modulus <= admission.cutoff(), "moduli are at most the cutoff");
    require(c.residue < c.modulus, "residues are canonical");
    require(period % c.modulus == 0, "every modulus divides the period");
    lcm = lcm / binary_gcd(lcm, c.modulus) * c.modulus;  // at most the period: no overflow
    previous = c.modulus;
  }
  require(lcm == period, "the period is the least common multiple", to_decimal(period));
  require(period <= SAFETY_LIMIT, "the period is within the safety limit");
  require(classes.size() <= MOST_CLASSES, "no more classes than divisors above 1");
}

Verdict failing(std::string reason) {
  Verdict v;
  v.kind = Verdict::Kind::fail;
  v.reason = std::move(reason);
  return v;
}

void require_same(const Verdict& got, const Verdict& want, const char* property) {
  require(got.kind == want.kind && got.reason == want.reason && got.count == want.count &&
              got.cutoff == want.cutoff && got.period == want.period,
          property, got.reason);
}

// ---------------------------------------------------------------------------------------
// The oracle: the verdict line of a text from the rules alone.

std::string fail_line(const std::string& reason) { return "FAIL: " + reason + "\n"; }

std::string pass_line_of(u128 count, u128 cutoff, u128 period) {
  return "PASS: " + to_decimal(count) +
         " canonical classes have distinct moduli <= " + to_decimal(cutoff) +
         ", cover all residues modulo " + to_decimal(period) + ", and every class is essential\n";
}

// The tokens of valid text whose code points are `chars`: maximal runs of code points
// that are not White_Space, as views into `text`.
UNINSTRUMENTED std::vector<std::string_view> oracle_tokens(std::string_view text,
                                                           const std::u32string& chars) {
  std::vector<std::string_view> tokens;
  size_t at = 0;
  size_t start = std::string_view::npos;
  for (const char32_t c : chars) {
    const size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (listed_white_space(c)) {
      if (start != std::string_view::npos) tokens.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
    at += length;
  }
  if (start != std::string_view::npos) tokens.push_back(text.substr(start));
  return tokens;
}

// A field's value: one optional '+', then one or more ASCII digits, at most 2^128 - 1
// (decided on the digit string, without leading zeros, against that of 2^128 - 1).
UNINSTRUMENTED std::optional<u128> oracle_number(std::string_view token) {
  if (!token.empty() && token[0] == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  for (const char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (token.size() > 1 && token[0] == '0') token.remove_prefix(1);
  static constexpr std::string_view MAX = "340282366920938463463374607431768211455";
  if (token.size() > MAX.size() || (token.size() == MAX.size() && token > MAX)) {
    return std::nullopt;
  }
  u128 value = 0;
  for (const char c : token) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

constexpr u128 ORACLE_PERIOD_LIMIT = SAFETY_LIMIT;
constexpr u128 ORACLE_U128_MAX = ~u128{0};

// What the oracle read: the verdict line and, once the count is read, the fields.
struct Reading {
  bool utf8 = false;
  std::string line;
  u128 cutoff = 0;
  u128 count = 0;
  std::vector<ResidueClass> admitted;  // the classes admitted, in order
  u128 period = 1;
  bool whole = false;  // all classes admitted and no token left
  // A class refused by admission, and whether the tokens after it are exactly the rest
  // of the classes, all numbers (then check_classes on all of them must refuse it too).
  std::optional<ResidueClass> refused;
  std::vector<ResidueClass> rest;
  bool rest_whole = false;
};

// Coverage and essentiality of an admitted family. A hole among the first residues is
// looked for one residue at a time against every class, within a budget; otherwise the
// marking sweep decides, whatever the period.
UNINSTRUMENTED std::string oracle_sweep(const Reading& r) {
  const size_t k = r.admitted.size();
  const u128 budget = LITERAL_WORK / k;
  for (u128 residue = 0; residue < r.period && residue < budget; ++residue) {
    bool covered = false;
    for (const ResidueClass& c : r.admitted) covered = covered || residue % c.modulus == c.residue;
    if (!covered) {
      return fail_line("not a covering system: residue " + to_decimal(residue) +
                       " modulo the common period " + to_decimal(r.period) + " is uncovered");
    }
  }
  const SweepResult marked = oracle::marking_sweep(r.admitted, r.period);
  switch (marked.kind) {
    case SweepResult::Kind::uncovered:
      return fail_line("not a covering system: residue " + to_decimal(marked.residue) +
                       " modulo the common period " + to_decimal(r.period) + " is uncovered");
    case SweepResult::Kind::not_essential: {
      const ResidueClass& c = r.admitted[marked.class_index];
      return fail_line("not minimal: removing class " + to_decimal(c.residue) + " (mod " +
                       to_decimal(c.modulus) + ") still leaves a cover");
    }
    case SweepResult::Kind::covers_minimally:
      break;
  }
  return pass_line_of(r.count, r.cutoff, r.period);
}

UNINSTRUMENTED Reading read_as_oracle(std::string_view text) {
  Reading r;
  const std::optional<std::u32string> chars = decode_strict(text);
  if (!chars) {
    r.line = fail_line("stream did not contain valid UTF-8");
    return r;
  }
  r.utf8 = true;
  const std::vector<std::string_view> tokens = oracle_tokens(text, *chars);
  size_t next = 0;
  const auto field = [&](const std::string& name) -> std::optional<u128> {
    if (next == tokens.size()) {
      r.line = fail_line("missing " + name);
      return std::nullopt;
    }
    const std::optional<u128> value = oracle_number(tokens[next++]);
    if (!value) r.line = fail_line(name + " is not a nonnegative integer");
    return value;
  };
  const std::optional<u128> cutoff = field("cutoff x");
  if (!cutoff) return r;
  const std::optional<u128> count = field("number k of classes");
  if (!count) return r;
  if (*count > UINT64_MAX) {
    r.line = fail_line("k does not fit in memory index type");
    return r;
  }
  r.cutoff = *cutoff;
  r.count = *count;
  u128 previous = 1;
  for (u128 i = 1; i <= r.count; ++i) {
    const std::string number = to_decimal(i);
    const std::optional<u128> n = field("modulus n_" + number);
    if (!n) return r;
    const std::optional<u128> a = field("residue a_" + number);
    if (!a) return r;
    const std::string at = "class " + number + " ";
    u128 lcm = 0;
    if (*n <= 1) {
      r.line = fail_line(at + "has modulus " + to_decimal(*n) + " <= 1");
    } else if (*n <= previous) {
      r.line = fail_line("moduli are not strictly increasing at class " + number + ": " +
                         to_decimal(*n) + " <= " + to_decimal(previous));
    } else if (*n > r.cutoff) {
      r.line =
          fail_line(at + "has modulus " + to_decimal(*n) + " above cutoff " + to_decimal(r.cutoff));
    } else if (*a >= *n) {
      r.line = fail_line(at + "is not canonical: residue " + to_decimal(*a) +
                         " is not below modulus " + to_decimal(*n));
    } else {
      const u128 q = r.period / binary_gcd(r.period, *n);
      if (q > ORACLE_U128_MAX / *n) {
        r.line = fail_line("least common multiple overflows 128-bit exact arithmetic");
      } else if ((lcm = q * *n) > ORACLE_PERIOD_LIMIT) {
        r.line = fail_line("exact period " + to_decimal(lcm) +
                           " exceeds checker safety limit 100000000; this checker rejects "
                           "rather than samples");
      }
    }
    if (!r.line.empty()) {
      r.refused = ResidueClass{*n, *a};
      // Exact: the remaining classes have their tokens, so their count is small.
      if (tokens.size() - next == 2 * (r.count - i)) {
        r.rest_whole = true;
        for (size_t t = next; t < tokens.size(); t += 2) {
          const std::optional<u128> rn = oracle_number(tokens[t]);
          const std::optional<u128> ra = oracle_number(tokens[t + 1]);
          if (!rn || !ra) {
            r.rest_whole = false;
            break;
          }
          r.rest.push_back({*rn, *ra});
        }
      }
      return r;
    }
    r.admitted.push_back({*n, *a});
    r.period = lcm;
    previous = *n;
  }
  if (next < tokens.size()) {
    r.line = fail_line("unexpected extra token " + quote_token(tokens[next]));
    return r;
  }
  if (r.count == 0) {
    r.line = fail_line("an empty family cannot cover the integers");
    return r;
  }
  r.whole = true;
  r.line = oracle_sweep(r);
  return r;
}

void check_as_text(std::string_view text) {
  const Reading want = read_as_oracle(text);
  const Verdict got = check_text(text);
  const std::string line = verdict_line(got);
  require(line == want.line, "check_text gives the oracle's verdict line", line + want.line);
  if (!want.utf8) return;
  require_same(check_candidate(text), got, "check_candidate gives the verdict of check_text");
  if (got.kind == Verdict::Kind::pass) {
    require(got.count == want.count && got.cutoff == want.cutoff && got.period == want.period,
            "a PASS carries the oracle's count, cutoff and period");
    require(pass_line(got) == line, "the PASS line", pass_line(got));
  } else {
    const std::optional<std::u32string> chars = decode_strict(got.reason);
    require(chars.has_value(), "a reason is valid UTF-8");
    for (char32_t c : *chars) {
      require(!is_control(c) && !listed_format(c), "a reason holds no control or format character",
              got.reason);
    }
  }
  if (want.whole) {
    compare_sweeps(want.admitted, want.period, false);
    require_same(check_classes(want.cutoff, want.admitted), got,
                 "check_classes gives the verdict of the same fields as text");
  }
  if (want.refused && want.rest_whole) {
    std::vector<ResidueClass> classes = want.admitted;
    classes.push_back(*want.refused);
    classes.insert(classes.end(), want.rest.begin(), want.rest.end());
    require_same(check_classes(want.cutoff, classes), got,
                 "check_classes refuses the class that the text refuses");
  }
}

// The verdict on a complete, non-empty family that Admission admitted: the sweep decides,
// and a PASS is confirmed by marking whatever the period.
Verdict sweep_verdict(const Admission& admission) {
  check_admission(admission);
  const SweepResult swept = *compare_sweeps(admission.classes(), admission.period(), true);
  if (swept.kind != SweepResult::Kind::covers_minimally) {
    // A verdict of the sweep carries the period too.
    Verdict v = failing(sweep_reason(swept, admission.classes(), admission.period()));
    v.period = admission.period();
    return v;
  }
  require(oracle::marking_sweep(admission.classes(), admission.period()).kind ==
              SweepResult::Kind::covers_minimally,
          "a passing family is a minimal cover by marking");
  Verdict v;
  v.kind = Verdict::Kind::pass;
  v.count = admission.classes().size();
  v.cutoff = admission.cutoff();
  v.period = admission.period();
  return v;
}

// Periods with many divisors, so that a few bytes choose families that may cover. The
// first byte picks one, modulo 28: the order puts small periods where the digits and
// white space that begin most candidate texts land (indices 0..11 and 20..27), and the
// large ones at 12..19.
constexpr uint32_t PERIODS[] = {
    12,    24,    36,     48,     60,     72,   90,  96,  120, 144, 180,  240,  10080, 15120,
    27720, 55440, 110880, 360360, 720720, 7560, 360, 420, 720, 840, 1260, 1680, 2520,  5040,
};

UNINSTRUMENTED const std::vector<uint32_t>& divisors_of(size_t index) {
  static std::vector<std::vector<uint32_t>> cache(std::size(PERIODS));
  std::vector<uint32_t>& divisors = cache[index];
  if (divisors.empty()) {
    for (uint32_t d = 2; d <= PERIODS[index]; ++d) {
      if (PERIODS[index] % d == 0) divisors.push_back(d);
    }
  }
  return divisors;
}

// Marks the residues of a (mod n) in `*covered`; returns the smallest residue still
// uncovered, at or after `gap`.
UNINSTRUMENTED uint32_t mark(std::vector<uint8_t>* covered, uint32_t n, uint32_t a, uint32_t gap) {
  const uint32_t period = static_cast<uint32_t>(covered->size());
  for (uint32_t r = a; r < period; r += n) (*covered)[r] = 1;
  while (gap < period && (*covered)[gap] != 0) ++gap;
  return gap;
}

void check_recipe(std::string_view bytes) {
  if (bytes.size() < 3) return;
  const size_t index = static_cast<uint8_t>(bytes[0]) % std::size(PERIODS);
  const uint32_t period = PERIODS[index];
  const std::vector<uint32_t>& divisors = divisors_of(index);
  std::vector<uint8_t> covered(period, 0);
  uint32_t gap = 0;  // the smallest residue not yet covered
  Admission admission(period);
  size_t next = 0;  // the index of the smallest divisor still free
  uint64_t number = 0;
  for (size_t i = 1; i + 1 < bytes.size(); i += 2) {
    const uint8_t step = static_cast<uint8_t>(bytes[i]);
    const uint8_t pick = static_cast<uint8_t>(bytes[i + 1]);
    next += step % 4;  // skip up to three divisors
    if (next >= divisors.size()) break;
    const uint32_t n = divisors[next++];
    const uint32_t a = (pick & 0x80) != 0 && gap < period ? gap % n : pick % n;
    gap = mark(&covered, n, a, gap);
    std::string err;
    require(admission.admit_class(++number, n, a, &err), "a class of a recipe is admitted", err);
  }
  const Verdict want =
      number == 0 ? failing("an empty family cannot cover the integers") : sweep_verdict(admission);
  require_same(check_classes(period, admission.classes()), want,
               "check_classes gives the verdict of the sweeps");
}

}  // namespace
}  // namespace amberlode::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  amberlode::fuzz::check_recipe(bytes);
  amberlode::fuzz::check_as_text(bytes);
  return 0;
}

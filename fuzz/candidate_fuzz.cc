// Fuzz target: the whole check of a candidate, in-process, and the residue sweeps. Each
// input is used twice.
//
// As candidate text (when it is valid UTF-8, as the loader requires): check_candidate must
// reach the verdict that the fields give when read in their fixed order (cutoff, count,
// each class admitted in turn, no surplus token, a non-empty family, then the sweep), and
// a PASS is confirmed by an independent marking sweep.
//
// As a recipe for a family: a period with many divisors, then byte pairs that choose
// increasing divisors and residues (some filling the smallest residue still uncovered, so
// that families often cover). Every class of a recipe must be admitted.
//
// Every admitted family, from either use, is checked against Admission's invariants, and
// the fast sweep against the marking sweep and the literal sweep wherever each is
// affordable.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "candidate/number.h"
#include "candidate/token_stream.h"
#include "fuzz_support.h"
#include "lib/check.h"
#include "verify/admission.h"
#include "verify/sweep/sweep.h"
#include "verify/sweep_literal.h"

namespace amberlode::fuzz {
namespace {

constexpr u128 INDEX_LIMIT = u128{1} << 64;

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

// Coverage by marking: each class marks its residues a, a + n, ... below the period. The
// smallest residue that no class marks is uncovered; a class none of whose residues is
// marked by it alone is inessential.
UNINSTRUMENTED SweepResult marking_sweep(std::span<const ResidueClass> classes, u128 period) {
  const size_t p = static_cast<size_t>(period);
  std::vector<uint8_t> hits(p, 0);
  for (const ResidueClass& c : classes) {
    for (size_t r = static_cast<size_t>(c.residue); r < p; r += static_cast<size_t>(c.modulus)) {
      if (hits[r] < 2) ++hits[r];
    }
  }
  for (size_t r = 0; r < p; ++r) {
    if (hits[r] == 0) return {SweepResult::Kind::uncovered, r, 0};
  }
  for (size_t j = 0; j < classes.size(); ++j) {
    bool essential = false;
    const ResidueClass& c = classes[j];
    for (size_t r = static_cast<size_t>(c.residue); r < p && !essential;
         r += static_cast<size_t>(c.modulus)) {
      essential = hits[r] == 1;
    }
    if (!essential) return {SweepResult::Kind::not_essential, 0, j};
  }
  return {};
}

// Checks Admission's invariants on the family admitted so far, and compares the sweeps
// that are affordable. With `needed`, returns the fast sweep's result in any case.
std::optional<SweepResult> check_family(const Admission& admission, bool needed) {
  const std::span<const ResidueClass> classes = admission.classes();
  const u128 period = admission.period();
  if (classes.empty()) {
    require(period == 1, "the period of no class is 1");
    return std::nullopt;
  }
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
  require(lcm == period, "the period is the least common multiple", decimal_of(period));
  require(period <= SAFETY_LIMIT, "the period is within the safety limit");

  const u128 k = classes.size();
  const bool marking = period <= MARKING_PERIOD;
  const bool literal = period * k <= LITERAL_WORK;
  if (!needed && !marking && !literal) return std::nullopt;
  const SweepResult fast = sweep_residues(classes, period);
  if (marking) require(fast == marking_sweep(classes, period), "fast sweep = marking sweep");
  if (literal) {
    require(fast == sweep_residues_literal(classes, period), "fast sweep = literal sweep");
  }
  return fast;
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

// The verdict on a complete, non-empty admitted family: the sweep decides, and a PASS is
// confirmed by marking whatever the period.
Verdict sweep_verdict(const Admission& admission) {
  const SweepResult swept = *check_family(admission, true);
  if (swept.kind != SweepResult::Kind::covers_minimally) {
    // A verdict of the sweep carries the period too.
    Verdict v = failing(sweep_reason(swept, admission.classes(), admission.period()));
    v.period = admission.period();
    return v;
  }
  require(marking_sweep(admission.classes(), admission.period()).kind ==
              SweepResult::Kind::covers_minimally,
          "a passing family is a minimal cover by marking");
  Verdict v;
  v.kind = Verdict::Kind::pass;
  v.count = admission.classes().size();
  v.cutoff = admission.cutoff();
  v.period = admission.period();
  return v;
}

// When a class was refused, and the rest of the text is whole classes up to the count
// and nothing more, check_classes on all of them must refuse the same class.
void compare_check_classes(TokenStream* tokens, u128 cutoff, uint64_t k,
                           std::span<const ResidueClass> admitted, ResidueClass refused,
                           const Verdict& want) {
  std::vector<ResidueClass> classes(admitted.begin(), admitted.end());
  classes.push_back(refused);
  std::string err;
  while (classes.size() < k) {
    u128 n;
    u128 a;
    if (!parse_u128(tokens->next_token(), "modulus", &n, &err) ||
        !parse_u128(tokens->next_token(), "residue", &a, &err)) {
      return;
    }
    classes.push_back({n, a});
  }
  if (!tokens->expect_end(&err)) return;
  require_same(check_classes(cutoff, classes), want,
               "check_classes refuses the class that the text refuses");
}

// The verdict that the fields of `text` give, read in their fixed order. `*count` is set
// once the count has been read and fits the index width.
Verdict expected_verdict(std::string_view text, std::optional<uint64_t>* count) {
  TokenStream tokens(text);
  std::string err;
  u128 cutoff;
  u128 k128;
  if (!parse_u128(tokens.next_token(), "cutoff x", &cutoff, &err) ||
      !parse_u128(tokens.next_token(), "number k of classes", &k128, &err)) {
    return failing(err);
  }
  if (k128 >= INDEX_LIMIT) return failing("k does not fit in memory index type");
  const uint64_t k = static_cast<uint64_t>(k128);
  *count = k;

  Admission admission(cutoff);  // no reservation: here the count is only a bound
  for (uint64_t i = 1; i <= k; ++i) {
    const std::string number = std::to_string(i);
    u128 n;
    u128 a;
    if (!parse_u128(tokens.next_token(), "modulus n_" + number, &n, &err) ||
        !parse_u128(tokens.next_token(), "residue a_" + number, &a, &err)) {
      check_family(admission, false);
      return failing(err);
    }
    const size_t size_before = admission.classes().size();
    const u128 period_before = admission.period();
    if (!admission.admit_class(i, n, a, &err)) {
      require(admission.classes().size() == size_before, "a refused class is not stored");
      require(admission.period() == period_before, "a refused class leaves the period");
      // The family that stands is the classes admitted before this one.
      check_family(admission, false);
      const Verdict refused = failing(err);
      compare_check_classes(&tokens, cutoff, k, admission.classes(), {n, a}, refused);
      return refused;
    }
  }
  if (!tokens.expect_end(&err)) {
    check_family(admission, false);
    return failing(err);
  }
  const Verdict want =
      k == 0 ? failing("an empty family cannot cover the integers") : sweep_verdict(admission);
  require_same(check_classes(cutoff, admission.classes()), want,
               "check_classes gives the verdict of the same fields as text");
  return want;
}

void check_as_text(std::string_view text) {
  std::optional<uint64_t> count;
  const Verdict want = expected_verdict(text, &count);
  // check_candidate reserves room for the count before reading a class. A count larger
  // than the text cannot be met, and reserving it would only measure the allocator; the
  // end-to-end resource tests cover that reservation under an address-space limit.
  if (count && *count > text.size()) return;

  const Verdict got = check_candidate(text);
  require_same(got, want, "check_candidate gives the verdict of the fields");
  require_same(check_text(text), want, "check_text gives the verdict of check_candidate");
  if (got.kind == Verdict::Kind::pass) {
    const std::string line =
        "PASS: " + std::to_string(got.count) +
        " canonical classes have distinct moduli <= " + decimal_of(got.cutoff) +
        ", cover all residues modulo " + decimal_of(got.period) +
        ", and every class is essential\n";
    require(pass_line(got) == line, "the PASS line", pass_line(got));
    require(verdict_line(got) == line, "the verdict line of a PASS", verdict_line(got));
    return;
  }
  require(verdict_line(got) == "FAIL: " + got.reason + "\n", "the verdict line of a FAIL");
  const std::optional<std::u32string> chars = decode_strict(got.reason);
  require(chars.has_value(), "a reason is valid UTF-8");
  for (char32_t c : *chars) {
    require(!is_control(c) && !listed_format(c), "a reason holds no control or format character",
            got.reason);
  }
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
  if (amberlode::is_valid_utf8(bytes)) {
    amberlode::fuzz::check_as_text(bytes);
  } else {
    amberlode::fuzz::require_same(amberlode::check_text(bytes),
                                  amberlode::fuzz::failing("stream did not contain valid UTF-8"),
                                  "check_text refuses bytes that are not UTF-8");
  }
  return 0;
}

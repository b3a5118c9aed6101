// amberlode: an exact checker for candidate covering systems, as a library.
//
// A candidate is a cutoff x and k residue classes a (mod n). It passes when the classes
// are canonical (1 < n <= x, a < n), their moduli strictly increase, their common period
// L is at most 100000000, every residue modulo L is covered and every class is
// essential. Every number is exact in unsigned 128-bit arithmetic.
//
// The functions here do no I/O, never end the process and keep no state: they may be
// called from any number of threads at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// AMBERLODE_VERSION_MAJOR, _MINOR and _PATCH, and AMBERLODE_VERSION_STRING.
#include <amberlode/version.h>

#if defined(AMBERLODE_SHARED_BUILD)
#define AMBERLODE_API __attribute__((visibility("default")))
#else
#define AMBERLODE_API
#endif

namespace amberlode {

// g++ -Wpedantic refuses the bare name; __extension__ marks the one deliberate use.
__extension__ using u128 = unsigned __int128;

// One residue class a (mod n).
struct ResidueClass {
  u128 modulus;
  u128 residue;
  bool operator==(const ResidueClass&) const = default;
};

struct Verdict {
  enum class Kind {
    pass,      // a minimal covering system: `count`, `cutoff` and `period` are set
    fail,      // rejected: `reason` is the text the command prints behind "FAIL: "
    internal,  // no verdict could be reached (memory ran out): `reason` says why
  };
  // The rule that decided: one for each reason the command can give, `none` for a pass
  // and for an internal failure. The comment names the start of the reason text.
  enum class Rule {
    none,
    not_utf8,           // "stream did not contain valid UTF-8"
    missing_field,      // "missing {field}"
    not_integer,        // "{field} is not a nonnegative integer"
    count_too_large,    // "k does not fit in memory index type"
    modulus_too_small,  // "class {i} has modulus {n} <= 1"
    not_increasing,     // "moduli are not strictly increasing at class {i}: ..."
    above_cutoff,       // "class {i} has modulus {n} above cutoff {x}"
    not_canonical,      // "class {i} is not canonical: ..."
    lcm_overflow,       // "least common multiple overflows 128-bit exact arithmetic"
    period_too_large,   // "exact period {L} exceeds checker safety limit {limit}; ..."
    too_costly,         // "exact period {L} is too costly to decide within the work budget; ..."
    extra_token,        // "unexpected extra token {quoted}"
    empty_family,       // "an empty family cannot cover the integers"
    uncovered,          // "not a covering system: residue {r} modulo ... {L} is uncovered"
    not_minimal,        // "not minimal: removing class {a} (mod {n}) still leaves a cover"
  };
  Kind kind = Kind::fail;
  Rule rule = Rule::none;
  std::string reason;
  uint64_t count = 0;  // k, the number of classes (on a pass)
  u128 cutoff = 0;     // x (on a pass)
  // L, the common period: on a pass, and with `uncovered`, `not_minimal` and `too_costly`.
  u128 period = 0;
  // The class the rule concerns, numbered from 1 in file order: with missing_field and
  // not_integer for a class field, modulus_too_small, not_increasing, above_cutoff,
  // not_canonical, lcm_overflow and period_too_large (the class that raised the period),
  // and not_minimal; 0 otherwise.
  uint64_t class_number = 0;
  u128 residue = 0;  // with `uncovered`: the smallest uncovered residue modulo `period`
};

// Limits of one check. The defaults are the command's. A library caller may raise the
// period limit up to 2^64 - 1 (a larger value is taken as 2^64 - 1, and a refusal names
// that value as the limit): the verdicts and reasons stay the same, the refusal reads
// "exact period {L} exceeds checker safety limit {period_limit}; ...", and a family whose
// period is above 100000000 and whose check would cost more than the work budget fails
// with the rule too_costly ("exact period {L} is too costly to decide within the work
// budget; this checker rejects rather than samples") instead of running for long. A period
// up to 100000000 is always decided, whatever the budget.
struct CheckOptions {
  u128 period_limit = 100000000;
  // In units of the checker's own work (about one operation each, a few nanoseconds);
  // 0 means the default of 2^28 (well under a second).
  uint64_t work_budget = 0;
};

// Checks a candidate file's content: whitespace-separated decimal fields, the cutoff,
// the count, then the modulus and residue of each class. Content that is not valid UTF-8
// fails with the reason "stream did not contain valid UTF-8" (the command prints it as
// "cannot read {path}: stream did not contain valid UTF-8").
AMBERLODE_API Verdict check_text(std::string_view bytes);
AMBERLODE_API Verdict check_text(std::string_view bytes, const CheckOptions& options);

// Checks classes that are already numbers, as if they had been read in this order after
// the cutoff and the count classes.size(): the same reasons and the same verdict.
AMBERLODE_API Verdict check_classes(u128 cutoff, std::span<const ResidueClass> classes);
AMBERLODE_API Verdict check_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                    const CheckOptions& options);

// The line the command writes for a verdict, newline included: "PASS: ...\n" for a pass,
// "FAIL: {reason}\n" for a fail, empty for an internal failure.
AMBERLODE_API std::string verdict_line(const Verdict& verdict);

// The decimal digits of `value`: no sign, no leading zeros.
AMBERLODE_API std::string to_decimal(u128 value);

// ---------------------------------------------------------------------------------------
// The report: what a researcher asks of a family around its verdict. Residues are taken
// modulo the common period L; classes are numbered from 1 in file order.

struct ReportOptions {
  // How many holes, and how many residue classes of the uncovered set, are listed.
  size_t holes = 10;
};

// One class of the family, as the report sees it.
struct ClassReport {
  uint64_t number = 0;  // from 1, in file order
  u128 modulus = 0;
  u128 residue = 0;  // as given; the analysis takes it modulo `modulus`
  // Residues modulo L that this class alone covers, and the smallest of them.
  uint64_t private_count = 0;
  bool has_witness = false;
  u128 witness = 0;
  // A class of the family that contains this one (every residue of this one lies in it),
  // the first such in file order, or 0.
  uint64_t contained_in = 0;
  // The private residues all lie in shrink_residue (mod shrink_modulus): the witness
  // modulo gcd(L, their differences), a multiple of `modulus`; both 0 without a witness.
  // `shrinkable` when that modulus is a proper multiple of `modulus`: the class can be
  // replaced by that subclass and the family still covers.
  bool shrinkable = false;
  u128 shrink_residue = 0;
  u128 shrink_modulus = 0;
};

// One rule of the command that the family breaks, with every class that breaks it. Only
// modulus_too_small (a modulus of 1), not_increasing, above_cutoff and not_canonical are
// analysed through; anything else ends the report with the verdict alone.
struct RuleBreak {
  Verdict::Rule rule = Verdict::Rule::none;
  std::vector<uint64_t> classes;
};

struct Report {
  Verdict verdict;   // exactly the command's
  std::string line;  // verdict_line(verdict)
  int status = 1;    // the command's exit status: 0, 1 or 101

  // Whether the family was analysed; when false only the verdict above is set.
  bool analysed = false;
  // The analysis ran out of memory (`analysed` is then false; the verdict stands).
  bool out_of_memory = false;
  std::vector<RuleBreak> rule_breaks;

  // The family.
  uint64_t count = 0;  // k
  u128 cutoff = 0;     // x
  u128 period = 0;     // L
  u128 least_modulus = 0;
  u128 largest_modulus = 0;
  // The sum of 1/n over the classes, reduced, and as a decimal.
  u128 density_numerator = 0;
  u128 density_denominator = 1;
  std::string density_decimal;

  // Coverage.
  uint64_t uncovered_count = 0;
  double covered_share = 0;
  std::vector<u128> first_holes;  // the smallest uncovered residues, up to `holes`
  // The uncovered set as classes r (mod hole_period), with hole_period the least divisor
  // d of L under whose addition the set is invariant (1 when nothing is uncovered).
  u128 hole_period = 1;
  uint64_t hole_class_count = 0;
  std::vector<u128> hole_classes;  // the residues r, smallest first, up to `holes`

  // Multiplicity: multiplicity[m] residues are covered exactly m times, for m up to
  // max_multiplicity (exact even above 65535, which repeated classes can reach).
  std::vector<uint64_t> multiplicity;
  uint64_t max_multiplicity = 0;
  bool exact = false;  // every residue covered exactly once

  std::vector<ClassReport> classes;
  std::vector<uint64_t> inessential;  // every class with no residue of its own

  // When the family covers: the irredundant subfamily left by dropping the first
  // inessential class and checking again until none is left, as class numbers and as the
  // text of a candidate file.
  bool covers = false;
  std::vector<uint64_t> irredundant;
  std::string irredundant_text;
};

// The report of a candidate file's content, or of classes given as numbers (as for
// check_text and check_classes). Like the checks they do no I/O and keep no state.
AMBERLODE_API Report report_text(std::string_view bytes, const ReportOptions& options = {});
AMBERLODE_API Report report_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                    const ReportOptions& options = {});

// The report as JSON (the schema is doc/report-schema.json: the members are the fields
// above with the same names, every u128 a string of decimal digits), as aligned text for
// people (the verdict line first; the verdict line alone when not analysed), and as an
// SVG picture.
AMBERLODE_API std::string report_json(const Report& report);
AMBERLODE_API std::string report_summary(const Report& report);
AMBERLODE_API std::string report_svg(const Report& report);

}  // namespace amberlode

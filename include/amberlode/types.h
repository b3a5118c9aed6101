// The types every part of amberlode shares: the 128-bit integer, a residue class and the
// verdict of a check with its rules.
#pragma once

// Below C++20 nothing here compiles: one clear error instead, however many of the
// library's headers are included.
#if __cplusplus < 202002L
#ifndef AMBERLODE_BELOW_CXX20
#define AMBERLODE_BELOW_CXX20
#error \
    "amberlode needs C++20 or later: compile with -std=c++20 (CMake's amberlode targets ask for it)"
#endif
#else

#include <cstdint>
#include <string>

// AMBERLODE_VERSION_MAJOR, _MINOR and _PATCH, and AMBERLODE_VERSION_STRING.
#include <amberlode/version.h>

// The library's objects are compiled once, with hidden visibility, for the static and the
// shared library; the functions marked AMBERLODE_API are the ones they export.
#if defined(AMBERLODE_BUILDING_LIBRARY)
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

// The values of the enumerations below are append-only: a new value goes at the end and no
// value is renumbered or renamed, because they are ABI, and their names are the names the
// report's JSON and the Python module give them.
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
  // A default-constructed verdict is no verdict: of kind `internal`, with no reason.
  Kind kind = Kind::internal;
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

// The command's limits: the largest common period that is decided, and the work budget
// of a check whose period a caller's larger limit admits beyond it (in units of the
// checker's own work, about one operation each, a few nanoseconds: 2^28 is well under a
// second).
inline constexpr u128 DEFAULT_PERIOD_LIMIT = 100000000;
inline constexpr uint64_t DEFAULT_WORK_BUDGET = uint64_t{1} << 28;

// A caller's way to stop a long call from outside it. While a call runs it asks
// `requested(context)`, on the call's own thread, every few thousand units of work (some
// microseconds apart). Once it has answered true the call stops soon and asks no more: a
// check answers a verdict of kind `internal` whose reason is CANCELLED_REASON, a report
// carries that verdict alone (analysis `verdict_only`), a certificate that verdict with
// status `no_certificate`, and a SearchState operation throws SearchError of kind
// `cancelled` (search.h) and leaves the state as it was. The hook may call into the library
// (each call keeps its own polls). With no hook (the default) nothing is asked and nothing
// stops.
struct Cancel {
  bool (*requested)(void* context) = nullptr;
  void* context = nullptr;
};

// The limits every call takes, held by each of its options (CheckOptions, ReportOptions,
// CertificateOptions), so that one call's options pass straight to another's. A library
// caller may raise the period limit up to 2^64 - 1 (a larger value is taken as 2^64 - 1).
// A budget of 0 allows no work: every family whose period is above 100000000 is then too
// costly.
struct Limits {
  u128 period_limit = DEFAULT_PERIOD_LIMIT;
  uint64_t work_budget = DEFAULT_WORK_BUDGET;
  Cancel cancel = {};
};

// The reason of the verdict of a call stopped by its Cancel hook: of kind `internal`, rule
// `none`, no other member set.
inline constexpr const char* CANCELLED_REASON = "cancelled";

// The decimal digits of `value`: no sign, no leading zeros.
AMBERLODE_API std::string to_decimal(u128 value);

}  // namespace amberlode

#endif  // C++20

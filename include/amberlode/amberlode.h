// amberlode: an exact checker for candidate covering systems, as a library.
//
// A candidate is a cutoff x and k residue classes a (mod n). It passes when the classes
// are canonical (1 < n <= x, a < n), their moduli strictly increase, their common period
// L is at most 100000000, every residue modulo L is covered and every class is
// essential. Every number is exact in unsigned 128-bit arithmetic.
//
// Threads, type by type: functions keep no state, and do no I/O nor end the process, so
// any number of threads may call them at once; an object (a Report, a Certificate, a
// Verdict, options, a SearchState) is used by one thread at a time, or only read by several.
//
// Errors, for every function of the library:
// - Every answer is a returned value. A candidate that is rejected is a Verdict of kind
//   `fail` with its rule and reason, never an error.
// - Running out of memory in a check (check_text, check_classes) is a Verdict of kind
//   `internal` whose reason says so ("out of memory", or "cannot reserve room for {k}
//   classes: out of memory"); the checks catch it and throw nothing.
// - Running out of memory in a report's analysis (report_text, report_classes) keeps the
//   verdict and returns `analysis == Analysis::out_of_memory`.
// - std::bad_alloc is the one exception any function throws, and only where memory runs
//   out while a text or list is built for the caller: verdict_line, to_decimal,
//   report_json, report_summary and report_svg, and the reports when even the verdict's
//   own line cannot be held.
// - The search state (search.h) is the exception to the rule: a caller's slip there (a bad
//   index or residue, a family it cannot hold, a count over the work budget) throws
//   SearchError, and running out of memory std::bad_alloc, each leaving the state as it was.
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

#include <amberlode/certificate.h>
#include <amberlode/check.h>
#include <amberlode/report.h>
#include <amberlode/search.h>
#include <amberlode/types.h>

#endif  // C++20

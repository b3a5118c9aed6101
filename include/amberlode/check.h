// The checks: a candidate's text or its classes in, the command's verdict out.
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

#include <amberlode/types.h>

#include <span>
#include <string>
#include <string_view>

namespace amberlode {

// Limits of one check (types.h). The defaults are the command's. Under a raised period
// limit the verdicts and reasons stay the same, the refusal reads "exact period {L}
// exceeds checker safety limit {period_limit}; ...", and a family whose period is above
// 100000000 and whose check would cost more than the work budget fails with the rule
// too_costly ("exact period {L} is too costly to decide within the work budget; this
// checker rejects rather than samples") instead of running for long. A period up to
// 100000000 is always decided, whatever the budget.
// A check takes nothing beyond the limits.
using CheckOptions = Limits;

// Checks a candidate file's content: whitespace-separated decimal fields, the cutoff,
// the count, then the modulus and residue of each class. Content that is not valid UTF-8
// fails with the reason "stream did not contain valid UTF-8" (the command prints it as
// "cannot read {path}: stream did not contain valid UTF-8").
AMBERLODE_API Verdict check_text(std::string_view bytes, const CheckOptions& options = {});

// Checks classes that are already numbers, as if they had been read in this order after
// the cutoff and the count classes.size(): the same reasons and the same verdict.
AMBERLODE_API Verdict check_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                    const CheckOptions& options = {});

// The line the command writes for a verdict, newline included: "PASS: ...\n" for a pass,
// "FAIL: {reason}\n" for a fail, empty for an internal failure.
AMBERLODE_API std::string verdict_line(const Verdict& verdict);

}  // namespace amberlode

#endif  // C++20

// The exit statuses of amberlode-report beyond the verdict's own (0 pass, 1 fail, 101 no
// report), and when a picture shows nothing of the family. When more than one applies,
// the command ends with the smallest.
#pragma once

#include <amberlode/report.h>

#include "base/limits.h"

namespace amberlode {

inline constexpr int USAGE_STATUS = 2;
// --svg or --certificate named a file that could not be written; the report itself was
// printed.
inline constexpr int NOT_WRITTEN_STATUS = 3;
// --svg was given for a family whose period is above PICTURE_PERIOD_LIMIT: the file was
// written, and its picture says that no picture is drawn at that period.
inline constexpr int NO_PICTURE_STATUS = 4;
// --certificate was given for a verdict that has no certificate (an admission rule), or
// whose certificate would cost more than the work budget: nothing was written.
inline constexpr int NO_CERTIFICATE_STATUS = 5;

// The library draws the residues of a family up to the command's own period limit and
// none above it.
inline constexpr u128 PICTURE_PERIOD_LIMIT = SAFETY_LIMIT;

// Whether the picture of `report` shows the family: false when its period is known (the
// analysis reached it, or the check found the analysis too costly) and above the limit.
inline bool picture_drawn(const Report& report) {
  const u128 period = report.analysis == Analysis::analysed ? report.period : report.verdict.period;
  return period <= PICTURE_PERIOD_LIMIT;
}

}  // namespace amberlode

// When amberlode-report's picture shows nothing of the family, which ends the command
// with NO_PICTURE_STATUS (process/status.h, the table of every command's statuses).
#pragma once

#include <amberlode/report.h>

#include "base/limits.h"
#include "process/status.h"

namespace amberlode {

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

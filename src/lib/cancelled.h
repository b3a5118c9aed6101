// The answers of a call that its Cancel hook stopped: no verdict, and nothing computed.
#pragma once

#include <amberlode/certificate.h>
#include <amberlode/report.h>
#include <amberlode/types.h>

namespace amberlode {

// Of kind `internal`, with CANCELLED_REASON.
Verdict cancelled_verdict();
// That verdict alone (analysis `verdict_only`).
Report cancelled_report();
// That verdict, with no certificate (status `no_certificate`).
Certificate cancelled_certificate();

}  // namespace amberlode

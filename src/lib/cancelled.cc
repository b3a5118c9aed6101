// The answers of a stopped call; see cancelled.h.
#include "lib/cancelled.h"

namespace amberlode {

// Builds the fixed answers of a stopped call; the report and the certificate both carry the same
// internal verdict, so callers return these in place of whatever was computed.
Verdict cancelled_verdict() {
  Verdict v;
  v.kind = Verdict::Kind::internal;
  v.reason = CANCELLED_REASON;
  return v;
}

Report cancelled_report() {
  Report r;
  r.verdict = cancelled_verdict();
  r.analysis = Analysis::verdict_only;
  return r;
}

Certificate cancelled_certificate() {
  Certificate c;
  c.verdict = cancelled_verdict();
  c.status = Certificate::Status::no_certificate;
  c.reason = std::string("no verdict was reached: ") + CANCELLED_REASON;
  return c;
}

}  // namespace amberlode

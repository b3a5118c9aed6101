// The report and the certificate of a family already checked, so that a caller that wants
// both (amberlode-report --certificate) reads and checks the text once. The public calls
// of report.h and certificate.h are these after check_family_text.
#pragma once

#include <amberlode/certificate.h>
#include <amberlode/report.h>

#include <string_view>

#include "verify/checked_family.h"

namespace amberlode {

// The family as a report reads it: lenient admission under `limits`. Its verdict is the
// check's, so a certificate made under the same limits starts from it too.
CheckedFamily check_for_report(std::string_view bytes, const Limits& limits);

// `family` is checked under the limits of `options`. Neither throws but for a report
// whose verdict's own line cannot be held.
Report report_family(const CheckedFamily& family, const ReportOptions& options);
Certificate certificate_family(const CheckedFamily& family, const CertificateOptions& options);
// The Coq proof of the family's verdict (coq_text after check_family_text).
Certificate coq_family(const CheckedFamily& family, const CertificateOptions& options);

}  // namespace amberlode

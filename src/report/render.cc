// The report command's steps, with memory running out caught around each.
#include "report/render.h"

#include <amberlode/check.h>

#include <new>
#include <stdexcept>

namespace amberlode {

// A std::length_error is a request for more than a string or vector can ever hold: out
// of memory as surely as a std::bad_alloc, and told the same way.

std::optional<CheckedFamily> make_family(std::string_view text, const Limits& limits) noexcept {
  try {
    return check_for_report(text, limits);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

std::optional<CheckedFamily> make_not_utf8_family(std::string_view reason,
                                                  const Limits& limits) noexcept {
  try {
    // Any byte that is never UTF-8 gives the library's verdict on such a file.
    CheckedFamily family = check_for_report("\xFF", limits);
    family.verdict.reason = reason;
    return family;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

std::optional<Report> make_report(const CheckedFamily& family,
                                  const ReportOptions& options) noexcept {
  try {
    return report_family(family, options);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

std::optional<Certificate> make_certificate(const CheckedFamily& family,
                                            const CertificateOptions& options,
                                            CertificateMaker make) noexcept {
  try {
    Certificate c = make(family, options);
    if (c.status != Certificate::Status::out_of_memory) return c;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

std::optional<Certificate> make_coq_proof(const CheckedFamily& family,
                                          const CertificateOptions& options) noexcept {
  try {
    Certificate c = coq_family(family, options);
    if (c.status != Certificate::Status::out_of_memory) return c;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

std::optional<std::string> render_document(const Report& report, bool json, int status) noexcept {
  try {
    return json ? report_json(report, status) : report_summary(report);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

std::optional<std::string> render_picture(const Report& report) noexcept {
  try {
    return report_svg(report);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

}  // namespace amberlode

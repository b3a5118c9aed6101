// The report command's work, each step apart: the analysis, the certificate and every
// writer (text, JSON, SVG) return nothing when memory runs out instead of throwing, so the
// command always ends with its documented message and status, never by an uncaught
// exception.
#pragma once

#include <amberlode/certificate.h>
#include <amberlode/report.h>

#include <optional>
#include <string>
#include <string_view>

namespace amberlode {

// The report of the candidate text. Running out of memory in the analysis is the
// library's to mark (`out_of_memory`, the verdict standing); nothing is returned when it
// ran out before even that could be said.
std::optional<Report> make_report(std::string_view text, const ReportOptions& options) noexcept;

// The report of a file that is not UTF-8: the verdict alone, with the reason the loader
// gave (`reason`, "cannot read {path}: stream did not contain valid UTF-8").
std::optional<Report> make_not_utf8_report(std::string_view reason,
                                           const ReportOptions& options) noexcept;

// The certificate of the candidate text; nothing when memory ran out, also when the
// library says so (`Certificate::Status::out_of_memory`).
std::optional<Certificate> make_certificate(std::string_view text,
                                            const CertificateOptions& options) noexcept;

// The Coq proof of the candidate text's verdict (coq_text), the same way.
std::optional<Certificate> make_coq_proof(std::string_view text,
                                          const CertificateOptions& options) noexcept;

// The report for standard output, as JSON (with the exit status `status` for its readers)
// or as text; and the SVG picture.
std::optional<std::string> render_document(const Report& report, bool json, int status) noexcept;
std::optional<std::string> render_picture(const Report& report) noexcept;

}  // namespace amberlode

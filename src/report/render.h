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

#include "lib/checked.h"

namespace amberlode {

// The candidate text read and checked once, for the report and the certificate alike.
// Running out of memory there is a verdict of kind `internal`; nothing is returned when
// even that could not be said.
std::optional<CheckedFamily> make_family(std::string_view text, const Limits& limits) noexcept;

// The family of a file that is not UTF-8: the verdict alone, with the reason the loader
// gave (`reason`, "cannot read {path}: stream did not contain valid UTF-8").
std::optional<CheckedFamily> make_not_utf8_family(std::string_view reason,
                                                  const Limits& limits) noexcept;

// The report of the family. Running out of memory in the analysis is the library's to
// mark (Analysis::out_of_memory, the verdict standing); nothing is returned when it ran
// out before even that could be said.
std::optional<Report> make_report(const CheckedFamily& family,
                                  const ReportOptions& options) noexcept;

// How a certificate is made: the library's certificate_family, or a stand-in in tests.
using CertificateMaker = Certificate (*)(const CheckedFamily&, const CertificateOptions&);

// The certificate of the family; nothing when memory ran out, also when the library says
// so (`Certificate::Status::out_of_memory`): the command then ends as out of memory, not
// as a verdict without a certificate.
std::optional<Certificate> make_certificate(const CheckedFamily& family,
                                            const CertificateOptions& options,
                                            CertificateMaker make = certificate_family) noexcept;

// The Coq proof of the family's verdict, the same way.
std::optional<Certificate> make_coq_proof(const CheckedFamily& family,
                                          const CertificateOptions& options) noexcept;

// The report for standard output, as JSON (with the exit status `status` for its readers)
// or as text; and the SVG picture.
std::optional<std::string> render_document(const Report& report, bool json, int status) noexcept;
std::optional<std::string> render_picture(const Report& report) noexcept;

}  // namespace amberlode

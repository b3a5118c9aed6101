// The amberlode-report command: the report of one candidate, for people or as JSON, and
// optionally its picture, its certificate and its Coq proof. Exit status: the verdict's (0
// pass, 1 fail), 2 for a wrong command line, 3 when the picture, the certificate or the proof
// could not be written, 4 when the picture cannot show the family, 5 when the verdict has no
// certificate or no proof, 101 when no report could be made (process/status.h).
#include <amberlode/amberlode.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "process/load.h"
#include "process/output.h"
#include "process/save.h"
#include "process/startup.h"
#include "report/options.h"
#include "report/render.h"
#include "report/status.h"

namespace {

using namespace amberlode;

// The messages of running out of memory, whole, so that telling one allocates nothing.
constexpr std::string_view WHILE_ANALYSING = "out of memory while analysing the family";
constexpr std::string_view WHILE_WRITING = "out of memory while writing the report";
constexpr std::string_view WHILE_WRITING_JSON = "out of memory while writing the JSON report";
constexpr std::string_view WHILE_DRAWING = "out of memory while drawing the picture";
constexpr std::string_view WHILE_CERTIFYING = "out of memory while making the certificate";
constexpr std::string_view WHILE_PROVING = "out of memory while making the Coq proof";

[[noreturn]] void out_of_memory(std::string_view message) {
  internal_failure(REPORT_COMMAND, message);
}

[[noreturn]] void run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  // The steps that can take much memory tell when it runs out (report/render.h); this
  // catches the small allocations around them, so that the command never ends by an
  // uncaught exception.
  try {
    run(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  out_of_memory("out of memory");
}

namespace {

// Ends the run unless the arguments ask for a report.
void answer_unless_run(const ReportArguments& args) {
  switch (args.kind) {
    case ReportArguments::Kind::invalid_utf8:
      internal_failure(REPORT_COMMAND, args.reason);
    case ReportArguments::Kind::usage:
      finish_with(REPORT_COMMAND, STDERR_FILENO, report_usage_text(args.reason), USAGE_STATUS);
    case ReportArguments::Kind::help:
      finish_with(REPORT_COMMAND, STDOUT_FILENO, report_help_text(), 0);
    case ReportArguments::Kind::version:
      finish_with(REPORT_COMMAND, STDOUT_FILENO, report_version_text(), 0);
    case ReportArguments::Kind::run:
      break;
  }
}

// The family of the candidate at `args.path`, read into `*text` and checked once: the
// report and the certificate both start from it. Ends the run with the FAIL line when the
// file cannot be read (or is not UTF-8, without --json).
CheckedFamily load_family(const ReportArguments& args, const ReportOptions& options,
                          CandidateText* text) {
  std::string err;
  LoadFailure failure = LoadFailure::unreadable;
  std::optional<CheckedFamily> family;
  if (load_candidate(args.path, text, &err, default_system(), &failure)) {
    family = make_family(text->view(), options);
  } else if (failure == LoadFailure::not_utf8 && args.json) {
    // Not UTF-8 is a verdict on the candidate, and JSON readers get a document for it.
    family = make_not_utf8_family(err, options);
  } else {
    fail(err);
  }
  if (!family) out_of_memory(WHILE_ANALYSING);
  return std::move(*family);
}

// The report of `family`; ends the run as an internal failure when none was made.
Report analyse(const CheckedFamily& family, const ReportOptions& options) {
  std::optional<Report> report = make_report(family, options);
  if (!report) out_of_memory(WHILE_ANALYSING);
  if (report->verdict.kind == Verdict::Kind::internal) {
    internal_failure(REPORT_COMMAND, report->verdict.reason);
  }
  if (report->analysis == Analysis::out_of_memory) out_of_memory(WHILE_ANALYSING);
  return std::move(*report);
}

// The certificate of `family` under the report's limits.
Certificate certify(const CheckedFamily& family, const ReportOptions& options,
                    uint64_t leaf_bound) {
  CertificateOptions c;
  static_cast<Limits&>(c) = options;
  c.leaf_bound = leaf_bound;
  std::optional<Certificate> certificate = make_certificate(family, c);
  if (!certificate) out_of_memory(WHILE_CERTIFYING);
  if (certificate->status == Certificate::Status::internal) {
    internal_failure(REPORT_COMMAND, "certificate: " + certificate->reason);
  }
  return std::move(*certificate);
}

// The Coq proof of `family`'s verdict under the report's limits.
Certificate prove(const CheckedFamily& family, const ReportOptions& options) {
  CertificateOptions c;
  static_cast<Limits&>(c) = options;
  std::optional<Certificate> proof = make_coq_proof(family, c);
  if (!proof) out_of_memory(WHILE_PROVING);
  if (proof->status == Certificate::Status::internal) {
    internal_failure(REPORT_COMMAND, "Coq proof: " + proof->reason);
  }
  return std::move(*proof);
}

void run(int argc, char** argv) {
  const ReportArguments args = read_report_arguments(argc, argv);
  answer_unless_run(args);
  ReportOptions options = args.options;
  // The picture is drawn from figures of its own; asking for it asks for them.
  if (args.svg) options.figures = options.figures | Figures::picture;

  CandidateText text;
  const CheckedFamily family = load_family(args, options, &text);
  const Report report = analyse(family, options);
  const int status = exit_status(report.verdict);

  // Everything is rendered before anything is written, so that memory running out in a
  // writer leaves no half-report on standard output.
  const std::optional<std::string> document = render_document(report, args.json, status);
  if (!document) out_of_memory(args.json ? WHILE_WRITING_JSON : WHILE_WRITING);
  std::optional<std::string> picture;
  if (args.svg) {
    picture = render_picture(report);
    if (!picture) out_of_memory(WHILE_DRAWING);
  }
  std::optional<Certificate> certificate;
  if (args.certificate) certificate = certify(family, options, args.leaf_bound);
  std::optional<Certificate> proof;
  if (args.coq) proof = prove(family, options);

  // Each output that fell short adds a line to standard error; the status is the
  // smallest of theirs.
  int end_status = status;
  std::string note;
  const auto tell = [&](int why, const std::string& line) {
    end_status = end_status == status ? why : std::min(end_status, why);
    note += std::string(REPORT_COMMAND) + ": " + line + "\n";
  };
  std::string err;
  if (args.svg) {
    if (!save_file(*args.svg, *picture, &err)) {
      tell(NOT_WRITTEN_STATUS, err);
    } else if (!picture_drawn(report)) {
      tell(NO_PICTURE_STATUS,
           "no picture drawn: the period is above " + to_decimal(PICTURE_PERIOD_LIMIT));
    }
  }
  if (certificate) {
    if (certificate->status != Certificate::Status::produced) {
      tell(NO_CERTIFICATE_STATUS, "no certificate: " + certificate->reason);
    } else if (!save_file(*args.certificate, certificate->text, &err)) {
      tell(NOT_WRITTEN_STATUS, err);
    }
  }
  if (proof) {
    if (proof->status != Certificate::Status::produced) {
      tell(NO_CERTIFICATE_STATUS, "no proof: " + proof->reason);
    } else if (!save_file(*args.coq, proof->text, &err)) {
      tell(NOT_WRITTEN_STATUS, err);
    }
  }
  if (note.empty()) finish_with(REPORT_COMMAND, STDOUT_FILENO, *document, end_status);
  write_to(REPORT_COMMAND, STDOUT_FILENO, *document);
  finish_with(REPORT_COMMAND, STDERR_FILENO, note, end_status);
}

}  // namespace

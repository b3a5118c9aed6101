// The amberlode-report command: the report of one candidate, for people or as JSON, and
// optionally its picture and its certificate. Exit status: the verdict's (0 pass, 1 fail),
// 2 for a wrong command line, 3 when the picture or the certificate could not be written,
// 4 when the picture cannot show the family, 5 when the verdict has no certificate, 101
// when no report could be made (process/status.h).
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

// The report of the candidate at `path`, read into `*text`; `*certified` is set to the
// bytes the certificate is made of. Ends the run with the FAIL line when the file cannot be
// read (or is not UTF-8, without --json), and as an internal failure when no report was made.
Report load_report(const ReportArguments& args, const ReportOptions& options, CandidateText* text,
                   std::string_view* certified) {
  std::string err;
  LoadFailure failure = LoadFailure::unreadable;
  std::optional<Report> report;
  if (load_candidate(args.path, text, &err, default_system(), &failure)) {
    report = make_report(text->view(), options);
    *certified = text->view();
  } else if (failure == LoadFailure::not_utf8 && args.json) {
    // Not UTF-8 is a verdict on the candidate, and JSON readers get a document for it.
    report = make_not_utf8_report(err, options);
  } else {
    fail(err);
  }
  if (!report) out_of_memory(WHILE_ANALYSING);
  if (report->verdict.kind == Verdict::Kind::internal) {
    internal_failure(REPORT_COMMAND, report->verdict.reason);
  }
  if (report->out_of_memory) out_of_memory(WHILE_ANALYSING);
  return std::move(*report);
}

// The certificate of the bytes `certified` under the report's limits.
Certificate certify(std::string_view certified, const ReportOptions& options, uint64_t leaf_bound) {
  CertificateOptions c;
  c.period_limit = options.period_limit;
  c.work_budget = options.work_budget;
  c.leaf_bound = leaf_bound;
  std::optional<Certificate> certificate = make_certificate(certified, c);
  if (!certificate) out_of_memory(WHILE_CERTIFYING);
  if (certificate->status == Certificate::Status::internal) {
    internal_failure(REPORT_COMMAND, "certificate: " + certificate->reason);
  }
  return std::move(*certificate);
}

void run(int argc, char** argv) {
  const ReportArguments args = read_report_arguments(argc, argv);
  answer_unless_run(args);
  ReportOptions options = args.options;
  // The picture is drawn from figures of its own; asking for it asks for them.
  if (args.svg) options.figures = options.figures | Figures::picture;

  CandidateText text;
  // The bytes the certificate is made of: any byte that is never UTF-8 stands for a file
  // that is not, whose verdict has no certificate.
  std::string_view certified = "\xFF";
  const Report report = load_report(args, options, &text, &certified);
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
  if (args.certificate) certificate = certify(certified, options, args.leaf_bound);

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
    if (!certificate->produced) {
      tell(NO_CERTIFICATE_STATUS, "no certificate: " + certificate->reason);
    } else if (!save_file(*args.certificate, certificate->text, &err)) {
      tell(NOT_WRITTEN_STATUS, err);
    }
  }
  if (note.empty()) finish_with(REPORT_COMMAND, STDOUT_FILENO, *document, end_status);
  write_to(REPORT_COMMAND, STDOUT_FILENO, *document);
  finish_with(REPORT_COMMAND, STDERR_FILENO, note, end_status);
}

}  // namespace

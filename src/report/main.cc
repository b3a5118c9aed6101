// The amberlode-report command: the report of one candidate, for people or as JSON, and
// optionally its picture. Exit status: the verdict's (0 pass, 1 fail), 2 for a wrong
// command line, 3 when the picture could not be written, 4 when the picture cannot show
// the family, 101 when no report could be made (report/status.h).
#include <amberlode/amberlode.h>
#include <unistd.h>

#include "main/load.h"
#include "main/output.h"
#include "main/save.h"
#include "main/startup.h"
#include "report/options.h"
#include "report/render.h"
#include "report/status.h"

namespace {

using namespace amberlode;

[[noreturn]] void out_of_memory(std::string_view during) {
  internal_failure(REPORT_COMMAND, std::string("out of memory while ") + std::string(during));
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();

  const ReportArguments args = read_report_arguments(argc, argv);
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
  ReportOptions options = args.options;
  // The picture is drawn from figures of its own; asking for it asks for them.
  if (args.svg) options.figures = options.figures | Figures::picture;

  CandidateText text;
  std::string err;
  LoadFailure failure = LoadFailure::unreadable;
  std::optional<Report> report;
  if (load_candidate(args.path, &text, &err, default_system(), &failure)) {
    report = make_report(text.view(), options);
  } else if (failure == LoadFailure::not_utf8 && args.json) {
    // Not UTF-8 is a verdict on the candidate, and JSON readers get a document for it.
    report = make_not_utf8_report(err, options);
  } else {
    fail(err);
  }
  if (!report) out_of_memory("analysing the family");
  if (report->verdict.kind == Verdict::Kind::internal) {
    internal_failure(REPORT_COMMAND, report->verdict.reason);
  }
  if (report->out_of_memory) out_of_memory("analysing the family");
  const int status = verdict_status(report->verdict);

  // Everything is rendered before anything is written, so that memory running out in a
  // writer leaves no half-report on standard output.
  const std::optional<std::string> document = render_document(*report, args.json, status);
  if (!document) out_of_memory(args.json ? "writing the JSON report" : "writing the report");
  std::optional<std::string> picture;
  if (args.svg) {
    picture = render_picture(*report);
    if (!picture) out_of_memory("drawing the picture");
  }
  const bool drawn = picture_drawn(*report);

  int end_status = status;
  std::string note;
  if (args.svg) {
    if (!save_file(*args.svg, *picture, &err)) {
      end_status = PICTURE_NOT_WRITTEN_STATUS;
      note = std::string(REPORT_COMMAND) + ": " + err + "\n";
    } else if (!drawn) {
      end_status = NO_PICTURE_STATUS;
      note = std::string(REPORT_COMMAND) + ": no picture drawn: the period is above " +
             to_decimal(PICTURE_PERIOD_LIMIT) + "\n";
    }
  }
  if (note.empty()) finish_with(REPORT_COMMAND, STDOUT_FILENO, *document, end_status);
  write_to(REPORT_COMMAND, STDOUT_FILENO, *document);
  finish_with(REPORT_COMMAND, STDERR_FILENO, note, end_status);
}

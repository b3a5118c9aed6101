// The amberlode-report command: the report of one candidate, for people or as JSON, and
// optionally its picture. Exit status: the verdict's (0 pass, 1 fail), 2 for a wrong
// command line, 101 when no report could be made.
#include <amberlode/amberlode.h>
#include <unistd.h>

#include "main/load.h"
#include "main/output.h"
#include "main/save.h"
#include "main/startup.h"
#include "report/options.h"

int main(int argc, char** argv) {
  using namespace amberlode;
  prepare_process();

  const ReportArguments args = read_report_arguments(argc, argv);
  switch (args.kind) {
    case ReportArguments::Kind::invalid_utf8:
      internal_failure(REPORT_COMMAND, args.reason, ::write);
    case ReportArguments::Kind::usage:
      finish_with(REPORT_COMMAND, STDERR_FILENO, report_usage_text(args.reason), 2, ::write);
    case ReportArguments::Kind::help:
      finish_with(REPORT_COMMAND, STDOUT_FILENO, report_help_text(), 0, ::write);
    case ReportArguments::Kind::version:
      finish_with(REPORT_COMMAND, STDOUT_FILENO, report_version_text(), 0, ::write);
    case ReportArguments::Kind::run:
      break;
  }

  CandidateText text;
  std::string err;
  if (!load_candidate(args.path, &text, &err)) fail(err, ::write);

  ReportOptions options;
  options.holes = args.holes;
  const Report report = report_text(text.view(), options);
  if (report.verdict.kind == Verdict::Kind::internal) {
    internal_failure(REPORT_COMMAND, report.verdict.reason, ::write);
  }
  if (report.out_of_memory) {
    internal_failure(REPORT_COMMAND, "out of memory while analysing the family", ::write);
  }
  if (args.svg && !save_file(*args.svg, report_svg(report), &err, ::write)) {
    internal_failure(REPORT_COMMAND, err, ::write);
  }
  const int status = exit_status(report.verdict);
  finish_with(REPORT_COMMAND, STDOUT_FILENO,
              args.json ? report_json(report, status) : report_summary(report), status, ::write);
}

// The amberlode command: checks one candidate covering system and reports its verdict.
// Exit status 0 with a PASS line, 1 with a FAIL line, 101 when no verdict was reached.
#include <new>

#include "lib/check.h"
#include "process/arguments.h"
#include "process/load.h"
#include "process/output.h"
#include "process/startup.h"

namespace {

using namespace amberlode;

int run(int argc, char** argv) {
  const Arguments args = read_arguments(argc, argv);
  if (args.kind == Arguments::Kind::usage) fail(args.reason);
  if (args.kind == Arguments::Kind::invalid_utf8) internal_failure(args.reason);

  CandidateText text;
  std::string err;
  if (!load_candidate(args.path, &text, &err)) fail(err);

  const Verdict verdict = check_candidate(text.view());
  if (verdict.kind == Verdict::Kind::fail) fail(verdict.reason);
  if (verdict.kind == Verdict::Kind::internal) internal_failure(verdict.reason);
  write_pass(pass_line(verdict));
  return exit_status(verdict);
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  // The check tells when memory runs out; this catches the small allocations around it
  // (the arguments, the lines), so that the command never ends by an uncaught exception.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
  }
  internal_failure("out of memory");
}

// The amberlode command: checks one candidate covering system and reports its verdict.
// Exit status 0 with a PASS line, 1 with a FAIL line, 101 when no verdict was reached.
#include <unistd.h>

#include "lib/check.h"
#include "main/arguments.h"
#include "main/load.h"
#include "main/output.h"
#include "main/startup.h"

int main(int argc, char** argv) {
  using namespace amberlode;
  prepare_process();

  const Arguments args = read_arguments(argc, argv);
  if (args.kind == Arguments::Kind::usage) fail(args.reason, ::write);
  if (args.kind == Arguments::Kind::invalid_utf8) internal_failure(args.reason, ::write);

  CandidateText text;
  std::string err;
  if (!load_candidate(args.path, &text, &err)) fail(err, ::write);

  const Verdict verdict = check_candidate(text.view());
  if (verdict.kind == Verdict::Kind::fail) fail(verdict.reason, ::write);
  if (verdict.kind == Verdict::Kind::internal) internal_failure(verdict.reason, ::write);
  write_pass(pass_line(verdict), ::write);
  return exit_status(verdict);
}

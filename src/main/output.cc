// Verdict lines, the failure exit and internal failures.
#include "main/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "main/system_error.h"

namespace amberlode {

int write_all(int fd, std::string_view text, WriteFn write_fn) {
  while (!text.empty()) {
    const ssize_t n = write_fn(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int exit_status(const Verdict& verdict) {
  switch (verdict.kind) {
    case Verdict::Kind::pass:
      return 0;
    case Verdict::Kind::fail:
      return 1;
    case Verdict::Kind::internal:
      break;
  }
  return INTERNAL_FAILURE_STATUS;
}

namespace {

[[noreturn]] void end_process(int status) {
  // The checker writes with write(2) and holds nothing in stdio; the flush is a formality
  // whose error would change nothing.
  std::fflush(stdout);
  _exit(status);
}

[[noreturn]] void printing_failed(const char* stream, int errnum, WriteFn write_fn) {
  internal_failure(std::string("failed printing to ") + stream + ": " + system_error_text(errnum),
                   write_fn);
}

}  // namespace

[[noreturn]] void internal_failure(std::string_view message, WriteFn write_fn) {
  internal_failure("amberlode", message, write_fn);
}

[[noreturn]] void internal_failure(std::string_view command, std::string_view message,
                                   WriteFn write_fn) {
  std::string report(command);
  report += ": internal failure: ";
  report.append(message);
  report.push_back('\n');
  // Standard error may be the very stream that failed; the report is then lost with it.
  write_all(STDERR_FILENO, report, write_fn);
  end_process(INTERNAL_FAILURE_STATUS);
}

void write_pass(std::string_view line, WriteFn write_fn) {
  const int err = write_all(STDOUT_FILENO, line, write_fn);
  // A descriptor not open for writing takes the line nowhere; the verdict stands.
  if (err != 0 && err != EBADF) printing_failed("stdout", err, write_fn);
}

[[noreturn]] void fail(std::string_view reason, WriteFn write_fn) {
  std::string line = "FAIL: ";
  line.append(reason);
  line.push_back('\n');
  const int err = write_all(STDERR_FILENO, line, write_fn);
  if (err != 0 && err != EBADF) printing_failed("stderr", err, write_fn);
  end_process(1);
}

[[noreturn]] void finish_with(std::string_view command, int fd, std::string_view text, int status,
                              WriteFn write_fn) {
  const int err = write_all(fd, text, write_fn);
  if (err != 0 && err != EBADF) {
    internal_failure(command,
                     std::string("failed printing to ") +
                         (fd == STDOUT_FILENO ? "stdout" : "stderr") + ": " +
                         system_error_text(err),
                     write_fn);
  }
  end_process(status);
}

}  // namespace amberlode

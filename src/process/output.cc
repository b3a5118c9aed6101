// Verdict lines, the failure exit and internal failures.
#include "process/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "process/system_error.h"

namespace amberlode {

int exit_status(const Verdict& verdict) {
  switch (verdict.kind) {
    case Verdict::Kind::pass:
      return PASS_STATUS;
    case Verdict::Kind::fail:
      return FAIL_STATUS;
    case Verdict::Kind::internal:
      break;
  }
  return INTERNAL_FAILURE_STATUS;
}

int write_all(int fd, std::string_view text, System& sys) {
  while (!text.empty()) {
    const ssize_t n = sys.write_file(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

namespace {

[[noreturn]] void end_process(int status) {
  // The checker writes with write(2) and holds nothing in stdio; the flush is a formality
  // whose error would change nothing.
  std::fflush(stdout);
  _exit(status);
}

[[noreturn]] void printing_failed(const char* stream, int errnum, System& sys) {
  internal_failure(std::string("failed printing to ") + stream + ": " + system_error_text(errnum),
                   sys);
}

}  // namespace

[[noreturn]] void internal_failure(std::string_view message, System& sys) {
  internal_failure("amberlode", message, sys);
}

[[noreturn]] void internal_failure(std::string_view command, std::string_view message,
                                   System& sys) {
  // A line that fits is put together on the stack: this is also how running out of
  // memory is told, when no allocation may succeed. It goes out in one write either way,
  // so that it is never interleaved with another process's lines.
  constexpr std::string_view MIDDLE = ": internal failure: ";
  const std::string_view parts[] = {command, MIDDLE, message, "\n"};
  char stack[4096];
  std::string heap;
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  char* line = stack;
  if (size > sizeof stack) {
    heap.resize(size);
    line = heap.data();
  }
  size_t at = 0;
  for (const std::string_view part : parts) {
    std::memcpy(line + at, part.data(), part.size());
    at += part.size();
  }
  // Standard error may be the very stream that failed; the report is then lost with it.
  write_all(STDERR_FILENO, std::string_view(line, size), sys);
  end_process(INTERNAL_FAILURE_STATUS);
}

void write_pass(std::string_view line, System& sys) {
  const int err = write_all(STDOUT_FILENO, line, sys);
  // A descriptor not open for writing takes the line nowhere; the verdict stands.
  if (err != 0 && err != EBADF) printing_failed("stdout", err, sys);
}

[[noreturn]] void fail(std::string_view reason, System& sys) {
  std::string line = "FAIL: ";
  line.append(reason);
  line.push_back('\n');
  const int err = write_all(STDERR_FILENO, line, sys);
  if (err != 0 && err != EBADF) printing_failed("stderr", err, sys);
  end_process(1);
}

void write_to(std::string_view command, int fd, std::string_view text, System& sys) {
  const int err = write_all(fd, text, sys);
  if (err != 0 && err != EBADF) {
    internal_failure(command,
                     std::string("failed printing to ") +
                         (fd == STDOUT_FILENO ? "stdout" : "stderr") + ": " +
                         system_error_text(err),
                     sys);
  }
}

[[noreturn]] void finish_with(std::string_view command, int fd, std::string_view text, int status,
                              System& sys) {
  write_to(command, fd, text, sys);
  end_process(status);
}

}  // namespace amberlode

// Verdict lines through the write seam: partial writes, interruptions and errors.
#include "process/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace amberlode {
namespace {

// A scripted descriptor: each write delivers at most `step` bytes or fails with the next
// scripted errno. Only the descriptors in `scripted` are scripted; the others are real.
struct FakeWrites : System {
  std::string written;
  std::vector<int> errors;
  size_t step = 3;
  int calls = 0;
  std::vector<int> scripted = {1, 2};

  ssize_t write_file(int fd, const void* buf, size_t n) override {
    if (std::find(scripted.begin(), scripted.end(), fd) == scripted.end()) {
      return System::write_file(fd, buf, n);
    }
    ++calls;
    if (!errors.empty()) {
      errno = errors.front();
      errors.erase(errors.begin());
      return -1;
    }
    const size_t take = std::min(n, step);
    written.append(static_cast<const char*>(buf), take);
    return static_cast<ssize_t>(take);
  }
};

TEST(ExitStatus, OneForEachKindOfVerdict) {
  Verdict v;
  v.kind = Verdict::Kind::pass;
  EXPECT_EQ(exit_status(v), 0);
  v.kind = Verdict::Kind::fail;
  EXPECT_EQ(exit_status(v), 1);
  v.kind = Verdict::Kind::internal;
  EXPECT_EQ(exit_status(v), 101);
}

TEST(WriteAll, GoesOnAfterPartialWritesAndInterruptions) {
  FakeWrites fake;
  fake.errors = {EINTR, EINTR};
  EXPECT_EQ(write_all(1, "PASS: a line\n", fake), 0);
  EXPECT_EQ(fake.written, "PASS: a line\n");
  EXPECT_EQ(fake.calls, 2 + 5);
}

TEST(WriteAll, ReturnsTheFirstRealError) {
  FakeWrites fake;
  fake.errors = {EINTR, ENOSPC};
  EXPECT_EQ(write_all(1, "x", fake), ENOSPC);
}

TEST(WritePass, BadDescriptorDropsTheLineSilently) {
  FakeWrites fake;
  fake.errors = {EBADF};
  write_pass("PASS\n", fake);  // returns: the verdict stands
  EXPECT_EQ(fake.written, "");
}

void pass_into_broken_pipe() {
  FakeWrites fake;
  fake.scripted = {1};
  fake.errors = {EPIPE};
  write_pass("PASS\n", fake);
}

void fail_with_stderr_error(int errnum) {
  FakeWrites fake;
  fake.errors = {errnum, errnum};
  fail("x", fake);
}

TEST(WritePassDeathTest, OtherErrorsAreInternalFailures) {
  EXPECT_EXIT(
      pass_into_broken_pipe(), ::testing::ExitedWithCode(INTERNAL_FAILURE_STATUS),
      "^amberlode: internal failure: failed printing to stdout: Broken pipe \\(os error 32\\)\n$");
}

// Lets the first write through to the real descriptor and swallows the rest, so a line
// written in pieces shows cut.
struct FirstWriteOnly : System {
  int writes = 0;
  ssize_t write_file(int fd, const void* buf, size_t n) override {
    if (writes++ == 0) return System::write_file(fd, buf, n);
    return static_cast<ssize_t>(n);
  }
};

void internal_failure_in_one_write(size_t length) {
  FirstWriteOnly sys;
  internal_failure("cmd", std::string(length, 'x') + "END", sys);
}

// The line goes out in one write, from the stack when it fits and from the heap when not.
TEST(InternalFailureDeathTest, WritesTheWholeLineAtOnce) {
  for (const size_t length : {size_t{10}, size_t{4070}, size_t{4080}, size_t{100000}}) {
    EXPECT_EXIT(internal_failure_in_one_write(length),
                ::testing::ExitedWithCode(INTERNAL_FAILURE_STATUS),
                "^cmd: internal failure: x+END\n$")
        << length;
  }
}

TEST(FailDeathTest, WritesTheLineAndEndsWithStatusOne) {
  EXPECT_EXIT(fail("an empty family cannot cover the integers"), ::testing::ExitedWithCode(1),
              "^FAIL: an empty family cannot cover the integers\n$");
}

TEST(FailDeathTest, ErrorOnStandardErrorIsAnInternalFailure) {
  EXPECT_EXIT(fail_with_stderr_error(ENOSPC), ::testing::ExitedWithCode(INTERNAL_FAILURE_STATUS),
              "");
  EXPECT_EXIT(fail_with_stderr_error(EBADF), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace amberlode

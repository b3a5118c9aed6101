// Verdict lines through the write seam: partial writes, interruptions and errors.
#include "main/output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace amberlode {
namespace {

// A scripted descriptor: each call delivers at most `step` bytes or fails with the next
// scripted errno.
struct FakeWrites {
  std::string written;
  // Used up from the front, one for each call; no byte is delivered until the list is empty.
  std::vector<int> errors;
  size_t step = 3;
  int calls = 0;
};
// A plain function pointer carries no context, so the script is global and has to be reset before
// each use.
FakeWrites fake;

ssize_t fake_write(int, const void* buf, size_t n) {
  ++fake.calls;
  if (!fake.errors.empty()) {
    errno = fake.errors.front();
    fake.errors.erase(fake.errors.begin());
    return -1;
  }
  const size_t take = std::min(n, fake.step);
  fake.written.append(static_cast<const char*>(buf), take);
  return static_cast<ssize_t>(take);
}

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
  fake = FakeWrites();
  fake.errors = {EINTR, EINTR};
  EXPECT_EQ(write_all(1, "PASS: a line\n", fake_write), 0);
  EXPECT_EQ(fake.written, "PASS: a line\n");
  // Two interrupted calls, then 13 bytes at most 3 at a time: 3 + 3 + 3 + 3 + 1.
  EXPECT_EQ(fake.calls, 2 + 5);
}

TEST(WriteAll, ReturnsTheFirstRealError) {
  fake = FakeWrites();
  fake.errors = {EINTR, ENOSPC};
  EXPECT_EQ(write_all(1, "x", fake_write), ENOSPC);
}

TEST(WritePass, BadDescriptorDropsTheLineSilently) {
  fake = FakeWrites();
  fake.errors = {EBADF};
  write_pass("PASS\n", fake_write);  // returns: the verdict stands
  EXPECT_EQ(fake.written, "");
}

// Only descriptor 1 is scripted. The death test matches what the child really writes to standard
// error, so the failure message must get through.
ssize_t stdout_fake_write(int fd, const void* b, size_t n) {
  return fd == 1 ? fake_write(fd, b, n) : ::write(fd, b, n);
}

void pass_into_broken_pipe() {
  fake = FakeWrites();
  fake.errors = {EPIPE};
  write_pass("PASS\n", stdout_fake_write);
}

void fail_with_stderr_error(int errnum) {
  fake = FakeWrites();
  // Scripted twice, so that a second write, if one follows, fails as the first did.
  fake.errors = {errnum, errnum};
  fail("x", fake_write);
}

TEST(WritePassDeathTest, OtherErrorsAreInternalFailures) {
  EXPECT_EXIT(
      pass_into_broken_pipe(), ::testing::ExitedWithCode(INTERNAL_FAILURE_STATUS),
      "^amberlode: internal failure: failed printing to stdout: Broken pipe \\(os error 32\\)\n$");
}

TEST(FailDeathTest, WritesTheLineAndEndsWithStatusOne) {
  // The real write is passed because the pattern is matched against the child's actual standard
  // error.
  EXPECT_EXIT(fail("an empty family cannot cover the integers", ::write),
              ::testing::ExitedWithCode(1), "^FAIL: an empty family cannot cover the integers\n$");
}

TEST(FailDeathTest, ErrorOnStandardErrorIsAnInternalFailure) {
  EXPECT_EXIT(fail_with_stderr_error(ENOSPC), ::testing::ExitedWithCode(INTERNAL_FAILURE_STATUS),
              "");
  // A bad descriptor loses the line but not the verdict, so the status stays 1, where ENOSPC turns
  // it into an internal failure. The empty pattern accepts any output, as the fake sends nothing
  // to the real descriptor.
  EXPECT_EXIT(fail_with_stderr_error(EBADF), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace amberlode

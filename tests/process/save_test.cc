// Saving a file through the system interface: the open shared with the loader, short and
// failing writes, and the late error that only close reports.
#include "process/save.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/launcher.h"

namespace amberlode {
namespace {

// Checks save_file against a scripted System, then against the real disk. FakeFile hands out
// descriptor 9 and fails the open, the writes or the close with the errno a case sets, while it
// records the modes, the bytes and the closes. The tests can thus hold the returned flag and
// message against the calls that were made. Its scripts are used up by those calls, so each case
// carries its own copy.
struct FakeFile : System {
  int open_eintr = 0;
  // Zero lets the open succeed. Unlike open_eintr, which counts down, it stays set, so a retry
  // fails the same way.
  int open_error = 0;
  std::vector<int> write_errors;  // errno of the writes that fail, in order, before data
  int close_error = 0;
  std::string written;
  std::vector<OpenFor> modes;
  int closes = 0;

  int open_file(const char*, OpenFor mode) override {
    modes.push_back(mode);
    if (open_eintr > 0) {
      --open_eintr;
      errno = EINTR;
      return -1;
    }
    if (open_error != 0) {
      errno = open_error;
      return -1;
    }
    return 9;
  }
  ssize_t write_file(int fd, const void* buf, size_t n) override {
    EXPECT_EQ(fd, 9);
    if (!write_errors.empty()) {
      errno = write_errors.front();
      write_errors.erase(write_errors.begin());
      return -1;
    }
    // The 7 bytes of the test's text take four writes, 2 + 2 + 2 + 1; a caller that took the first
    // short count for the whole would leave only "<s" in written.
    const size_t take = std::min<size_t>(n, 2);
    written.append(static_cast<const char*>(buf), take);
    return static_cast<ssize_t>(take);
  }
  int close_file(int) override {
    ++closes;
    if (close_error == 0) return 0;
    errno = close_error;
    return -1;
  }
};

TEST(SaveFile, WritesEverythingAndReportsEachFailure) {
  struct Case {
    const char* name;
    FakeFile fs;
    std::string err;  // empty: saved
  };
  FakeFile interrupted;
  interrupted.open_eintr = 2;
  interrupted.write_errors = {EINTR};
  FakeFile missing;
  missing.open_error = ENOENT;
  FakeFile full;
  full.write_errors = {ENOSPC};
  FakeFile late;
  late.close_error = EIO;
  FakeFile late_interrupted;  // EINTR from close leaves the descriptor closed
  late_interrupted.close_error = EINTR;
  FakeFile both;  // the write's error is the one reported
  both.write_errors = {ENOSPC};
  both.close_error = EIO;
  Case cases[] = {
      {"Interrupted", interrupted, ""},
      {"Missing", missing, "cannot write p.svg: No such file or directory (os error 2)"},
      {"Full", full, "cannot write p.svg: No space left on device (os error 28)"},
      {"LateError", late, "cannot write p.svg: Input/output error (os error 5)"},
      {"CloseInterrupted", late_interrupted, ""},
      {"WriteAndClose", both, "cannot write p.svg: No space left on device (os error 28)"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(save_file("p.svg", "<svg/>\n", &err, c.fs), c.err.empty());
    EXPECT_EQ(err, c.err);
    for (const OpenFor mode : c.fs.modes) EXPECT_EQ(mode, OpenFor::writing);
    // An opened descriptor is closed once, even when the write or the close itself fails; closing
    // again after EINTR would count 2. A failed open gives nothing to close.
    EXPECT_EQ(c.fs.closes, c.fs.open_error == 0 ? 1 : 0);
    if (c.err.empty()) {
      EXPECT_EQ(c.fs.written, "<svg/>\n");
    }
  }
  // Two interrupted opens and the one that succeeds.
  EXPECT_EQ(cases[0].fs.modes.size(), 3u);
}

TEST(SaveFile, RefusesPathWithNulAsTheLoaderDoes) {
  FakeFile fs;
  std::string err;
  EXPECT_FALSE(save_file(std::string_view("a\0b", 3), "x", &err, fs));
  // The length is given because the text holds a NUL: 13 bytes of "cannot write ", 3 of the path,
  // 2 of ": " and 42 of the reason.
  EXPECT_EQ(err, std::string("cannot write a\0b: file name contained an unexpected NUL byte", 60));
  EXPECT_TRUE(fs.modes.empty());
}

TEST(SaveFile, RealFileSystem) {
  testing::ScratchDir dir;
  std::string err;
  ASSERT_TRUE(save_file(dir.path() + "/p.svg", "<svg/>\n", &err)) << err;
  ASSERT_TRUE(save_file(dir.path() + "/p.svg", "ok\n", &err)) << err;  // truncated first
  std::ifstream in(dir.path() + "/p.svg", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "ok\n");
  EXPECT_FALSE(save_file(dir.path() + "/none/p.svg", "x", &err));
  EXPECT_EQ(err,
            "cannot write " + dir.path() + "/none/p.svg: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace amberlode

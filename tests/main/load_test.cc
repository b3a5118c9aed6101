// The loader through its file-system seam: retries, read errors, memory, size hints.
#include "main/load.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace amberlode {
namespace {

// One scripted file. Function pointers carry no context, so the fake is global; each
// test starts from a fresh one.
struct FakeFile {
  std::string content;
  long long size = -2;           // -2: report the content's size
  int open_eintr = 0;            // open fails with EINTR this many times first
  std::vector<int> read_errors;  // errno of read calls that fail, in order, before data
  size_t chunk = SIZE_MAX;       // the most one read delivers
  int fail_allocation_at = -1;   // the allocation (0-based) that fails
  size_t offset = 0;
  int allocations = 0;
  int opens = 0;
  int reads = 0;
  int closes = 0;
};
FakeFile fake;

const FileSystem FAKE = {
    [](const char*) {
      ++fake.opens;
      if (fake.open_eintr > 0) {
        --fake.open_eintr;
        errno = EINTR;
        return -1;
      }
      return 7;
    },
    [](int) { return fake.size == -2 ? static_cast<long long>(fake.content.size()) : fake.size; },
    [](int, char* buf, size_t n) -> long {
      ++fake.reads;
      if (!fake.read_errors.empty()) {
        errno = fake.read_errors.front();
        fake.read_errors.erase(fake.read_errors.begin());
        return -1;
      }
      const size_t take = std::min({n, fake.chunk, fake.content.size() - fake.offset});
      std::memcpy(buf, fake.content.data() + fake.offset, take);
      fake.offset += take;
      return static_cast<long>(take);
    },
    [](int) { ++fake.closes; },
    [](void* p, size_t n) -> void* {
      if (fake.allocations++ == fake.fail_allocation_at) return nullptr;
      return std::realloc(p, n);
    },
};

class Load : public ::testing::Test {
 protected:
  void SetUp() override { fake = FakeFile(); }
  bool load(std::string* err) { return load_candidate("cand.txt", &text_, err, FAKE); }
  CandidateText text_;
};

TEST_F(Load, RetriesInterruptedOpenAndRead) {
  fake.content = "12 5 2 0";
  fake.open_eintr = 2;
  fake.read_errors = {EINTR, EINTR};
  std::string err;
  ASSERT_TRUE(load(&err)) << err;
  EXPECT_EQ(text_.view(), "12 5 2 0");
  EXPECT_EQ(fake.opens, 3);
  EXPECT_EQ(fake.closes, 1);
}

TEST_F(Load, ExactSizeHintTakesOneAllocation) {
  fake.content = std::string(300000, ' ') + "7 0";
  std::string err;
  ASSERT_TRUE(load(&err)) << err;
  EXPECT_EQ(text_.view(), fake.content);
  EXPECT_EQ(fake.allocations, 1);
}

TEST_F(Load, SizeNeverCapsTheRead) {
  // Size 0 (as under /proc), no size at all, too small, too large; in small chunks.
  for (long long size : {0LL, -1LL, 10LL, 1000000LL}) {
    fake = FakeFile();
    fake.content = std::string(200000, '1') + " 2";
    fake.size = size;
    fake.chunk = 777;
    std::string err;
    ASSERT_TRUE(load(&err)) << err;
    EXPECT_EQ(text_.view(), fake.content) << size;
  }
}

TEST_F(Load, ReportsReadErrorAndCloses) {
  fake.content = "\xFF";
  fake.read_errors = {EIO};
  std::string err;
  EXPECT_FALSE(load(&err));
  // The read error wins over the content, which is not UTF-8 either.
  EXPECT_EQ(err, "cannot read cand.txt: Input/output error (os error 5)");
  EXPECT_EQ(fake.closes, 1);
}

TEST_F(Load, ReportsOutOfMemory) {
  for (int at : {0, 1}) {  // the reservation of the hint, then a growth
    fake = FakeFile();
    fake.content = std::string(100, '1');
    fake.size = 10;
    fake.fail_allocation_at = at;
    std::string err;
    EXPECT_FALSE(load(&err));
    EXPECT_EQ(err, "cannot read cand.txt: out of memory");
    EXPECT_EQ(fake.closes, 1);
  }
  EXPECT_EQ(fake.reads, 2);  // the second case failed growing after its first reads
}

TEST_F(Load, OutOfMemoryBeforeAnyReadForAHugeHint) {
  fake.size = 1LL << 62;
  std::string err;
  EXPECT_FALSE(load(&err));
  EXPECT_EQ(err, "cannot read cand.txt: out of memory");
  EXPECT_EQ(fake.reads, 0);
}

TEST_F(Load, ChecksUtf8OverEveryByte) {
  fake.content = "7 0 \xE9";
  std::string err;
  EXPECT_FALSE(load(&err));
  EXPECT_EQ(err, "cannot read cand.txt: stream did not contain valid UTF-8");
}

TEST_F(Load, RefusesPathWithNul) {
  std::string err;
  EXPECT_FALSE(load_candidate(std::string_view("a\0b", 3), &text_, &err, FAKE));
  EXPECT_EQ(err, std::string("cannot read a\0b: file name contained an unexpected NUL byte", 59));
  EXPECT_EQ(fake.opens, 0);
}

TEST_F(Load, ReportsOpenErrorWithSystemText) {
  std::string err;
  EXPECT_FALSE(load_candidate("no-such-file.txt", &text_, &err));
  EXPECT_EQ(err, "cannot read no-such-file.txt: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace amberlode

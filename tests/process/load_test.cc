// The loader through its file-system seam: retries, read errors, memory and its limit,
// size hints, the early stop on bytes that are not UTF-8; and the memory limit of the
// process through its own seam.
#include "process/load.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "process/memory_limit.h"

namespace amberlode {
namespace {

// One scripted file, through the system interface: the script is the object's own.
struct FakeFile : System {
  std::string content;
  long long size = -2;           // -2: report the content's size
  int open_eintr = 0;            // open fails with EINTR this many times first
  std::vector<int> read_errors;  // errno of read calls that fail, in order, before data
  int eintr_at_read = -1;        // the read (0-based) that fails once with EINTR
  int error_at_end = 0;          // errno of every read at the end of the content, if any
  size_t chunk = SIZE_MAX;       // the most one read delivers
  int fail_allocation_at = -1;   // the allocation (0-based) that fails
  uint64_t memory = UINT64_MAX;  // what memory_limit reports
  int limit_queries = 0;
  size_t largest_allocation = 0;
  size_t offset = 0;
  int allocations = 0;
  int opens = 0;
  int reads = 0;
  int closes = 0;

  int open_file(const char*, OpenFor mode) override {
    EXPECT_EQ(mode, OpenFor::reading);
    ++opens;
    if (open_eintr > 0) {
      --open_eintr;
      errno = EINTR;
      return -1;
    }
    return 7;
  }
  long long size_of(int) override {
    return size == -2 ? static_cast<long long>(content.size()) : size;
  }
  ssize_t read_file(int, char* buf, size_t n) override {
    if (reads++ == eintr_at_read) {
      errno = EINTR;
      return -1;
    }
    if (!read_errors.empty()) {
      errno = read_errors.front();
      read_errors.erase(read_errors.begin());
      return -1;
    }
    if (error_at_end != 0 && offset == content.size()) {
      errno = error_at_end;
      return -1;
    }
    const size_t take = std::min({n, chunk, content.size() - offset});
    std::copy_n(content.data() + offset, take, buf);
    offset += take;
    return static_cast<ssize_t>(take);
  }
  int close_file(int) override {
    ++closes;
    return 0;
  }
  void* reallocate(void* p, size_t n) override {
    if (allocations++ == fail_allocation_at) return nullptr;
    largest_allocation = std::max(largest_allocation, n);
    return std::realloc(p, n);
  }
  uint64_t memory_limit() override {
    ++limit_queries;
    return memory;
  }
};

class Load : public ::testing::Test {
 protected:
  bool load(std::string* err) { return load_candidate("cand.txt", &text_, err, fake); }
  FakeFile fake;
  CandidateText text_;
};

struct InterruptCase {
  const char* name;
  long long size;     // the size hint
  int eintr_at_read;  // the read (0-based) that is interrupted once
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class Interrupted : public Load, public ::testing::WithParamInterface<InterruptCase> {};

// Every read is retried when interrupted: the first one, and the probe read made when
// the buffer is exactly full (after the exact hint, and after a hint too small).
TEST_P(Interrupted, RetriesOpenAndRead) {
  fake.content = "12 5 2 0";
  fake.size = GetParam().size;
  fake.open_eintr = 2;
  fake.eintr_at_read = GetParam().eintr_at_read;
  std::string err;
  ASSERT_TRUE(load(&err)) << err;
  EXPECT_EQ(text_.view(), "12 5 2 0");
  EXPECT_EQ(fake.opens, 3);
  EXPECT_EQ(fake.closes, 1);
  EXPECT_GT(fake.reads, GetParam().eintr_at_read);
}

INSTANTIATE_TEST_SUITE_P(Load, Interrupted,
                         ::testing::Values(InterruptCase{"FirstRead", -2, 0},
                                           InterruptCase{"ProbeAfterExactHint", -2, 1},
                                           InterruptCase{"ProbeAfterSmallHint", 4, 1},
                                           InterruptCase{"ReadAfterGrowth", 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// Reading stops at the first byte that can never be UTF-8, so an endless stream of such
// bytes ends at once. A read error after it is never seen; one while a sequence is only
// cut off at the end of a read still is.
TEST_F(Load, StopsReadingAtTheFirstBrokenByte) {
  struct Case {
    std::string content;
    size_t chunk;
    int error_at_end;
    int reads;  // the reads made
    std::string err;
  };
  const std::string NOT_UTF8 = "cannot read cand.txt: stream did not contain valid UTF-8";
  const std::string EIO_TEXT = "cannot read cand.txt: Input/output error (os error 5)";
  const Case cases[] = {
      {"\xFF" + std::string(10000, 'x'), 100, 0, 1, NOT_UTF8},
      {"\xFF", 100, EIO, 1, NOT_UTF8},
      {"12 5\xE9 " + std::string(10000, 'x'), 4, 0, 2, NOT_UTF8},
      // The sequence E2 82 AC (the euro sign) split over reads is valid text.
      {"12\xE2\x82\xAC 5", 3, 0, 4, ""},
      {"12\xE2\x82\xAC 5", 4, 0, 3, ""},
      // Cut off by the end of a read and then broken by the next byte.
      {"12\xE2\x82(" + std::string(10000, 'x'), 4, 0, 2, NOT_UTF8},
      // Cut off by a read error, or by the end of the file.
      {"12\xE2\x82", 100, EIO, 2, EIO_TEXT},
      {"12\xE2\x82", 100, 0, 2, NOT_UTF8},
  };
  for (const Case& c : cases) {
    fake = FakeFile();
    fake.content = c.content;
    fake.size = -1;
    fake.chunk = c.chunk;
    fake.error_at_end = c.error_at_end;
    std::string err;
    LoadFailure failure = LoadFailure::unreadable;
    EXPECT_EQ(load_candidate("cand.txt", &text_, &err, fake, &failure), c.err.empty()) << c.content;
    EXPECT_EQ(err, c.err) << c.content;
    if (!c.err.empty()) {
      // Not UTF-8 is a verdict; a read error is not.
      EXPECT_EQ(failure, c.err == NOT_UTF8 ? LoadFailure::not_utf8 : LoadFailure::unreadable);
    }
    EXPECT_EQ(fake.reads, c.reads) << c.content;
    EXPECT_EQ(fake.closes, 1);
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

// The text never takes more than half of the memory the process can have: past that,
// the same "out of memory" as when the allocator refuses. A small text never asks.
TEST_F(Load, HoldsAtMostHalfTheMemoryLimit) {
  struct Case {
    size_t content;
    long long size;
    uint64_t memory;
    bool loads;
  };
  const size_t MiB = size_t{1} << 20;
  const Case cases[] = {
      {4 * MiB, -1, 8 * MiB, true},  // exactly half, grown to it
      {4 * MiB, -2, 8 * MiB, true},  // exactly half, by its hint
      {4 * MiB + 1, -1, 8 * MiB, false},
      {4 * MiB + 1, -2, 8 * MiB, false},  // refused before any read
      {4 * MiB + 1, 10, 8 * MiB, false},
      {3 * MiB, 0, 5 * MiB, false},  // 2.5 MiB
      {MiB, -1, 0, true},            // within the size held without asking
      {MiB + 1, -1, 0, false},
  };
  for (const Case& c : cases) {
    fake = FakeFile();
    fake.content = std::string(c.content, '7');
    fake.size = c.size;
    fake.chunk = 100000;
    fake.memory = c.memory;
    std::string err;
    SCOPED_TRACE(std::to_string(c.content) + " bytes, hint " + std::to_string(c.size) +
                 ", memory " + std::to_string(c.memory));
    EXPECT_EQ(load(&err), c.loads);
    EXPECT_EQ(err, c.loads ? "" : "cannot read cand.txt: out of memory");
    EXPECT_LE(fake.largest_allocation, std::max<size_t>(c.memory / 2, MiB));
    if (c.size == -2 && !c.loads) {
      EXPECT_EQ(fake.reads, 0);
    }
    EXPECT_LE(fake.limit_queries, 1);
    EXPECT_EQ(fake.closes, 1);
  }
  fake = FakeFile();
  fake.content = "12 5 2 0";
  std::string err;
  ASSERT_TRUE(load(&err));
  EXPECT_EQ(fake.limit_queries, 0);
}

// An endless stream, through the real calls, under a limit given through the seam.
TEST_F(Load, EndlessStreamEndsAtTheLimit) {
  struct SmallMemory : System {
    uint64_t memory_limit() override { return uint64_t{64} << 20; }
  } fs;
  std::string err;
  EXPECT_FALSE(load_candidate("/dev/zero", &text_, &err, fs));
  EXPECT_EQ(err, "cannot read /dev/zero: out of memory");
  EXPECT_FALSE(load_candidate("/dev/urandom", &text_, &err, fs));
  EXPECT_EQ(err, "cannot read /dev/urandom: stream did not contain valid UTF-8");
}

TEST_F(Load, ChecksUtf8OverEveryByte) {
  fake.content = "7 0 \xE9";
  std::string err;
  EXPECT_FALSE(load(&err));
  EXPECT_EQ(err, "cannot read cand.txt: stream did not contain valid UTF-8");
}

TEST_F(Load, RefusesPathWithNul) {
  std::string err;
  EXPECT_FALSE(load_candidate(std::string_view("a\0b", 3), &text_, &err, fake));
  EXPECT_EQ(err, std::string("cannot read a\0b: file name contained an unexpected NUL byte", 59));
  EXPECT_EQ(fake.opens, 0);
}

TEST_F(Load, ReportsOpenErrorWithSystemText) {
  std::string err;
  LoadFailure failure = LoadFailure::not_utf8;
  EXPECT_FALSE(load_candidate("no-such-file.txt", &text_, &err, default_system(), &failure));
  EXPECT_EQ(err, "cannot read no-such-file.txt: No such file or directory (os error 2)");
  EXPECT_EQ(failure, LoadFailure::unreadable);
}

TEST(TextLimit, IsHalfTheMemory) {
  EXPECT_EQ(text_limit(0), 0u);
  EXPECT_EQ(text_limit(1000001), 500000u);
  EXPECT_EQ(text_limit(UINT64_MAX), SIZE_MAX / 2);
}

// A scripted system for the memory limit: rlimits, files, physical memory.
struct MemoryScript {
  uint64_t address_space = UINT64_MAX;
  uint64_t data = UINT64_MAX;
  uint64_t physical = UINT64_MAX;
  std::map<std::string, std::string> files;
};

struct FakeMemory : MemorySources {
  explicit FakeMemory(MemoryScript s) : script(std::move(s)) {}
  uint64_t soft_limit(int resource) override {
    if (resource == RLIMIT_AS) return script.address_space;
    if (resource == RLIMIT_DATA) return script.data;
    return 0;  // any other resource would be a fault
  }
  bool read_small_file(const char* path, std::string* content) override {
    const auto it = script.files.find(path);
    if (it == script.files.end()) return false;
    *content = it->second;
    return true;
  }
  uint64_t physical_memory() override { return script.physical; }
  MemoryScript script;
};

// The least of every limit, each one in turn the least; cgroup limits of the process's
// own cgroup and of those above it, for v2 and v1, "max" and the v1 "no limit" value.
TEST(MemoryLimit, IsTheLeastOfEveryLimit) {
  const std::string V2 = "0::/user.slice/job.scope\n";
  const std::string V1 = "12:pids:/a\n4:cpu,memory:/box/job\n1:name=systemd:/a\n";
  struct Case {
    const char* name;
    MemoryScript system;
    uint64_t want;
  };
  const Case cases[] = {
      {"Nothing known", {}, UINT64_MAX},
      {"Physical memory", {.physical = 16000, .files = {}}, 16000},
      {"Address space",
       {.address_space = 9000, .data = 9500, .physical = 16000, .files = {}},
       9000},
      {"Data", {.address_space = 9500, .data = 9000, .physical = 16000, .files = {}}, 9000},
      {"Cgroup v2",
       {.physical = 16000,
        .files = {{"/proc/self/cgroup", V2},
                  {"/sys/fs/cgroup/user.slice/job.scope/memory.max", "7000\n"},
                  {"/sys/fs/cgroup/user.slice/memory.max", "max\n"}}},
       7000},
      {"Cgroup v2 above the process's",
       {.physical = 16000,
        .files = {{"/proc/self/cgroup", V2},
                  {"/sys/fs/cgroup/user.slice/job.scope/memory.max", "max\n"},
                  {"/sys/fs/cgroup/user.slice/memory.max", "6000\n"}}},
       6000},
      {"Cgroup v2 beside v1",
       {.physical = 16000,
        .files = {{"/proc/self/cgroup", "0::/job\n4:memory:/job\n"},
                  {"/sys/fs/cgroup/unified/job/memory.max", "5000\n"},
                  {"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", "9223372036854771712\n"}}},
       5000},
      {"Cgroup v1",
       {.physical = 16000,
        .files = {{"/proc/self/cgroup", V1},
                  {"/sys/fs/cgroup/memory/box/job/memory.limit_in_bytes", "9223372036854771712\n"},
                  {"/sys/fs/cgroup/memory/box/memory.limit_in_bytes", "4000\n"}}},
       4000},
      {"Cgroup v1 at the root of what is shown",
       {.physical = 16000,
        .files = {{"/proc/self/cgroup", V1},
                  {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "3000\n"}}},
       3000},
      {"Cgroup files that say nothing",
       {.physical = 16000,
        .files = {{"/proc/self/cgroup", "garbage\n0::relative\n4:memory:/j\n0::/j"},
                  {"/sys/fs/cgroup/j/memory.max", ""},
                  {"/sys/fs/cgroup/memory/j/memory.limit_in_bytes", "99999999999999999999999"}}},
       16000},
  };
  for (const Case& c : cases) {
    FakeMemory memory(c.system);
    EXPECT_EQ(process_memory_limit(memory), c.want) << c.name;
  }
}

// The real sources: the limit is never above the physical memory, nor above a soft
// address-space limit.
TEST(MemoryLimit, RealSourcesAreBounded) {
  const uint64_t limit = process_memory_limit();
  const uint64_t physical = default_memory_sources().physical_memory();
  EXPECT_GT(physical, uint64_t{1} << 24);
  EXPECT_LE(limit, physical);
  EXPECT_LE(limit, default_memory_sources().soft_limit(RLIMIT_AS));
  std::string table;
  EXPECT_TRUE(default_memory_sources().read_small_file("/proc/self/cgroup", &table));
  EXPECT_NE(table.find(':'), std::string::npos);
}

}  // namespace
}  // namespace amberlode

// End to end: the binary under memory limits (RLIMIT_AS, RLIMIT_DATA). A huge count of
// classes, a candidate too large to hold, endless devices, and the residue sweep with
// little memory to spare: each run ends with a verdict or a report of the memory it
// lacked, never with a signal, and never with a PASS that was not earned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/launcher.h"
#include "support/sanitizers.h"

namespace amberlode::testing {
namespace {

constexpr rlim_t MIB = rlim_t{1} << 20;
constexpr rlim_t GIB = rlim_t{1} << 30;

const std::string REPORT = "amberlode: internal failure: ";
const std::string ERDOS = "12 5 2 0 3 0 4 1 6 5 12 7\n";
const std::string ERDOS_PASS =
    "PASS: 5 canonical classes have distinct moduli <= 12, cover all residues modulo 12, and "
    "every class is essential\n";

constexpr const char* NO_LIMIT_UNDER_ASAN =
    "an address-space limit cannot hold AddressSanitizer's shadow memory";

// Tests that run the binary under a limit.
template <typename Base>
class Limited : public Base {
 protected:
  void SetUp() override {
    if (UNDER_ASAN) GTEST_SKIP() << NO_LIMIT_UNDER_ASAN;
  }
};

// Runs "amberlode {name}" in `dir`, under `limit` when one is given.
Outcome run_in(const ScratchDir& dir, const std::string& name, std::optional<rlim_t> limit) {
  Launch l;
  l.argv = {"amberlode", name};
  l.cwd = dir.path();
  l.address_space = limit;
  return launch(l);
}

Outcome run_limited(const std::string& content, std::optional<rlim_t> limit) {
  ScratchDir dir;
  dir.write("cand.txt", content);
  return run_in(dir, "cand.txt", limit);
}

struct CountCase {
  const char* name;
  std::string content;
  std::string err;
  bool limited;  // run under a 1 GiB limit
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class HugeCount : public ::testing::TestWithParam<CountCase> {};

// Room is reserved for at most the classes that can ever be admitted, whatever the count
// and the memory: the text alone decides, and the first class token is read.
TEST_P(HugeCount, FailsAsTheTextDeserves) {
  const CountCase& c = GetParam();
  if (c.limited && UNDER_ASAN) GTEST_SKIP() << NO_LIMIT_UNDER_ASAN;
  const Outcome got = run_limited(c.content, c.limited ? std::optional(GIB) : std::nullopt);
  EXPECT_EQ(got.signal, 0);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: " + c.err + "\n");
}

const std::string NOT_A_MODULUS = "modulus n_1 is not a nonnegative integer";

INSTANTIATE_TEST_SUITE_P(
    Reservation, HugeCount,
    ::testing::Values(
        // 2^64 - 1, the widest count: more than any vector can hold, in any build.
        CountCase{"WidestCount", "12 18446744073709551615 x y\n", NOT_A_MODULUS, false},
        CountCase{"WidestCountUnderLimit", "12 18446744073709551615 x y\n", NOT_A_MODULUS, true},
        // 2^58 - 1 is the largest count a vector of 32-byte classes admits: 2^63 bytes.
        CountCase{"LargestVectorSize", "12 288230376151711743 x y\n", NOT_A_MODULUS, true},
        CountCase{"TenToTheTwelve", "12 1000000000000 x y\n", NOT_A_MODULUS, true},
        CountCase{"TenToTheEighteen", "12 1000000000000000000 x y\n", NOT_A_MODULUS, false},
        // 3.2 GB: an allocation the machine might well grant, but not under the limit.
        CountCase{"BeyondTheLimitOnly", "12 100000000 x y\n", NOT_A_MODULUS, true},
        // 13 bytes with k = 10^9: the count could be met by no file of that size.
        CountCase{"ThirteenBytes", "1 1000000000\n", "missing modulus n_1", false},
        CountCase{"ThirteenBytesUnderLimit", "1 1000000000\n", "missing modulus n_1", true},
        CountCase{"AfterAClass", "12 +000100000000 2 0\n", "missing modulus n_2", true}),
    case_name);

using UnderLimit = Limited<::testing::Test>;

struct FileCase {
  const char* name;
  off_t size;  // a sparse file of NUL bytes
  std::string err;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SparseFile : public Limited<::testing::TestWithParam<FileCase>> {};

// Sparse files cost no disk. The one that fits is read whole (its NUL bytes are one
// token), which shows that the limit alone refuses the larger one.
TEST_P(SparseFile, ReadWholeOrRefused) {
  const FileCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.path() + "/big.txt";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, c.size), 0);
  ::close(fd);
  const Outcome got = run_in(dir, "big.txt", GIB);
  EXPECT_EQ(got.signal, 0);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    FileSize, SparseFile,
    ::testing::Values(FileCase{"SixtyFourMiBAreRead", off_t{64} << 20,
                               "FAIL: cutoff x is not a nonnegative integer\n"},
                      FileCase{"TwiceTheLimitIsRefused", off_t{2} << 30,
                               "FAIL: cannot read big.txt: out of memory\n"},
                      FileCase{"FarBeyondTheLimitIsRefused", off_t{1} << 40,
                               "FAIL: cannot read big.txt: out of memory\n"}),
    case_name);

struct DeviceCase {
  const char* name;
  const char* path;
  std::optional<rlim_t> address_space;
  std::optional<rlim_t> data;
  std::string err;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class EndlessDevice : public ::testing::TestWithParam<DeviceCase> {};

// Devices that never end. Bytes that are not UTF-8 end the read at once, with no limit
// at all; endless NUL bytes, which are text, end at half the least limit, with the FAIL
// line and never a signal, and the memory held stays within that limit.
TEST_P(EndlessDevice, EndsWithTheFailLine) {
  const DeviceCase& c = GetParam();
  if ((c.address_space || c.data) && UNDER_ASAN) GTEST_SKIP() << NO_LIMIT_UNDER_ASAN;
  Launch l;
  l.argv = {"amberlode", c.path};
  l.address_space = c.address_space;
  l.data = c.data;
  const Outcome got = launch(l);
  EXPECT_EQ(got.signal, 0);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, c.err);
  if (!UNDER_ASAN) {
    EXPECT_LT(got.max_rss_kib, 300 * 1024) << "KiB resident";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, EndlessDevice,
    ::testing::Values(
        DeviceCase{"RandomBytes", "/dev/urandom", std::nullopt, std::nullopt,
                   "FAIL: cannot read /dev/urandom: stream did not contain valid UTF-8\n"},
        DeviceCase{"ZerosUnderAddressSpaceLimit", "/dev/zero", 512 * MIB, std::nullopt,
                   "FAIL: cannot read /dev/zero: out of memory\n"},
        DeviceCase{"ZerosUnderDataLimit", "/dev/zero", std::nullopt, 512 * MIB,
                   "FAIL: cannot read /dev/zero: out of memory\n"},
        DeviceCase{"FullDeviceReadsAsZeros", "/dev/full", 512 * MIB, std::nullopt,
                   "FAIL: cannot read /dev/full: out of memory\n"}),
    case_name);

// A named pipe has no size: the buffer grows as data come, and the growth is refused
// under the limit. The writer stops when the reader is gone.
TEST_F(UnderLimit, UnsizedStreamTooLargeToHold) {
  ScratchDir dir;
  const std::string fifo = dir.path() + "/cand.fifo";
  const pid_t writer = start_fifo_writer(fifo, [](int fd) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string chunk(1 << 20, ' ');
    // 1 GiB in all, four times the limit: never reached by a reader that stops in time.
    for (int i = 0; i < 1024; ++i) {
      if (::write(fd, chunk.data(), chunk.size()) < 0) return 0;
    }
    return 2;  // all of it was taken
  });
  ASSERT_GT(writer, 0);
  const Outcome got = run_in(dir, "cand.fifo", 256 * MIB);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_EQ(got.signal, 0);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: cannot read cand.fifo: out of memory\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader took the whole stream";
}

// The least limit, to the MIB, under which the binary passes a small candidate: what the
// program, its libraries and its stack take before any sweep.
rlim_t least_working_limit() {
  rlim_t lo = 1;     // MIB known not to be enough
  rlim_t hi = 1024;  // MIB known to be enough
  const auto passes = [](rlim_t mib) {
    const Outcome got = run_limited(ERDOS, mib * MIB);
    return got.status == 0 && got.out == ERDOS_PASS;
  };
  if (!passes(hi)) return 0;
  while (hi - lo > 1) {
    const rlim_t mid = lo + (hi - lo) / 2;
    (passes(mid) ? hi : lo) = mid;
  }
  return hi * MIB;
}

struct SweepCase {
  const char* name;
  std::string content;
  std::string out;  // the verdict reached with memory enough
  std::string err;
  int status;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// A minimal covering system of 92 classes whose moduli divide 720720.
const std::string COVER_720720 =
    "720720 92\n"
    "3 0 4 1 5 2 6 4 7 1 9 2 10 4 11 8 12 11 13 0 15 1 16 7 18 14 21 16 22 14 24 2 26 11\n"
    "28 4 30 19 33 10 39 32 44 15 45 26 52 43 55 0 60 43 65 28 66 1 72 7 78 50 80 75\n"
    "84 56 88 32 99 71 105 80 110 18 112 47 126 62 130 105 132 92 156 139 165 23 180 170\n"
    "195 98 198 116 210 25 220 68 240 115 260 215 280 198 308 223 315 278 330 205 360 80\n"
    "364 279 385 98 390 368 420 115 504 206 520 415 585 233 616 12 630 368 660 260\n"
    "720 415 728 406 792 548 819 769 840 175 990 638 1155 1105 1320 878 1540 475\n"
    "1584 1484 1638 517 1848 716 1980 1615 2002 1960 2340 1435 2574 1322 2640 1748\n"
    "2730 2618 2772 1610 3432 1711 3696 1748 3960 3500 4004 2114 4095 2785 4620 3188\n"
    "5040 4580 5460 2198 5544 3320\n";

class SweepMemory : public Limited<::testing::TestWithParam<SweepCase>> {};

// From the least working limit up, with more and more to spare: each run reaches the
// verdict or reports that memory ran out. Once 1 GiB is to spare, the verdict is reached.
TEST_P(SweepMemory, VerdictOrOutOfMemoryReport) {
  const SweepCase& c = GetParam();
  static const rlim_t least = least_working_limit();
  ASSERT_GT(least, 0u) << "the small candidate does not pass under 1 GiB";
  for (const rlim_t s : {rlim_t{0}, MIB, 4 * MIB, 16 * MIB, 64 * MIB, 256 * MIB, GIB}) {
    SCOPED_TRACE("limit " + std::to_string((least + s) / MIB) + " MiB");
    const Outcome got = run_limited(c.content, least + s);
    EXPECT_EQ(got.signal, 0);
    const bool verdict = got.status == c.status && got.out == c.out && got.err == c.err;
    const bool out_of_memory =
        got.status == 101 && got.out.empty() && got.err == REPORT + "out of memory\n";
    EXPECT_TRUE(verdict || (out_of_memory && s < GIB))
        << "status " << got.status << "\nstdout: " << got.out << "\nstderr: " << got.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, SweepMemory,
    ::testing::Values(
        SweepCase{"PeriodAtTheLimit", "100000000 2 256 0 390625 0", "",
                  "FAIL: not a covering system: residue 1 modulo the common period 100000000 is "
                  "uncovered\n",
                  1},
        SweepCase{"CoverWithPeriod720720", COVER_720720,
                  "PASS: 92 canonical classes have distinct moduli <= 720720, cover all "
                  "residues modulo 720720, and every class is essential\n",
                  "", 0}),
    case_name);

}  // namespace
}  // namespace amberlode::testing

// Reading the candidate file, within the memory that the process can have. This is the
// one file of the checker that talks to the file system.
#include "main/load.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/utf8.h"
#include "main/system_error.h"

namespace amberlode {

void CandidateText::Free::operator()(char* p) const { std::free(p); }

namespace {

constexpr int OPEN_FLAGS = O_RDONLY | O_CLOEXEC;

// The first read into a buffer with no size hint, and the least growth after that.
constexpr size_t MIN_CHUNK = size_t{64} * 1024;

// A text up to this size is held without asking how much memory the process can have:
// the stack alone is larger. Under a tighter limit the allocation itself fails, with the
// same "out of memory", and a small candidate costs no look at the cgroup files.
constexpr size_t FREE_SIZE = size_t{1} << 20;

int posix_open(const char* path) { return ::open(path, OPEN_FLAGS); }

long long posix_size_of(int fd) {
  struct statx st;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_SIZE, &st) == 0 && (st.stx_mask & STATX_SIZE)) {
    return static_cast<long long>(st.stx_size);
  }
  struct stat sb;
  if (::fstat(fd, &sb) == 0) return static_cast<long long>(sb.st_size);
  return -1;
}

long posix_read(int fd, char* buf, size_t n) { return ::read(fd, buf, n); }

void posix_close(int fd) { ::close(fd); }

void* posix_reallocate(void* p, size_t n) { return std::realloc(p, n); }

uint64_t posix_memory_limit() { return process_memory_limit(); }

uint64_t posix_soft_limit(int resource) {
  struct rlimit rl;
  if (::getrlimit(resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<uint64_t>(rl.rlim_cur);
}

// Files of the kernel's: small, and read in one go up to this size.
constexpr size_t SMALL_FILE = size_t{64} * 1024;

bool posix_read_small_file(const char* path, std::string* content) {
  int fd;
  do {
    fd = ::open(path, OPEN_FLAGS);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  content->assign(SMALL_FILE, '\0');
  size_t size = 0;
  bool ok = true;
  while (size < content->size()) {
    const ssize_t n = ::read(fd, content->data() + size, content->size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  content->resize(size);
  return ok;
}

uint64_t posix_physical_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return UINT64_MAX;
  uint64_t bytes;
  if (__builtin_mul_overflow(static_cast<uint64_t>(pages), static_cast<uint64_t>(page_size),
                             &bytes)) {
    return UINT64_MAX;
  }
  return bytes;
}

// A cgroup limit file: a decimal number of bytes and a newline, or "max" for none.
uint64_t parse_limit_file(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (text.empty()) return UINT64_MAX;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || __builtin_mul_overflow(value, uint64_t{10}, &value) ||
        __builtin_add_overflow(value, static_cast<uint64_t>(c - '0'), &value)) {
      return UINT64_MAX;  // "max", or nothing this code understands
    }
  }
  return value;
}

// The least limit in `file` of the cgroup `path` under `root` and of every cgroup above
// it: a parent's limit binds its children too. Levels without the file are skipped, as
// where the file system shows only part of the tree (inside a container).
uint64_t least_limit_up_from(std::string_view root, std::string_view path, std::string_view file,
                             const MemorySources& sources) {
  uint64_t least = UINT64_MAX;
  std::string dir(path);
  std::string content;
  for (;;) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string at(root);
    if (dir != "/") at += dir;
    at += '/';
    at += file;
    if (sources.read_small_file(at.c_str(), &content)) {
      least = std::min(least, parse_limit_file(content));
    }
    const size_t slash = dir.rfind('/');
    if (dir.empty() || dir == "/" || slash == std::string::npos) break;
    dir.resize(slash == 0 ? 1 : slash);
  }
  return least;
}

// The cgroup memory limits named by /proc/self/cgroup: lines "0::{path}" for cgroup v2
// and "{id}:{controllers}:{path}" for v1, where the memory controller's line counts. The
// hierarchies are looked for where systemd and container runtimes mount them.
uint64_t cgroup_memory_limit(const MemorySources& sources) {
  std::string table;
  if (!sources.read_small_file("/proc/self/cgroup", &table)) return UINT64_MAX;
  uint64_t least = UINT64_MAX;
  std::string_view rest = table;
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    const std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    const size_t first = line.find(':');
    const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (path.empty() || path[0] != '/') continue;
    if (id == "0" && controllers.empty()) {
      for (const std::string_view root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
        least = std::min(least, least_limit_up_from(root, path, "memory.max", sources));
      }
      continue;
    }
    std::string_view names = controllers;
    while (!names.empty()) {
      const size_t comma = names.find(',');
      if (names.substr(0, comma) == "memory") {
        least = std::min(least, least_limit_up_from("/sys/fs/cgroup/memory", path,
                                                    "memory.limit_in_bytes", sources));
        break;
      }
      names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
    }
  }
  return least;
}

// A growing byte buffer that reports allocation failure instead of throwing, and never
// holds more than the text limit.
class Buffer {
 public:
  explicit Buffer(const FileSystem& fs) : fs_(fs) {}
  ~Buffer() { std::free(data_); }
  // The most bytes the buffer may hold, asked of the system only for a large buffer.
  size_t most(size_t wanted) {
    if (wanted <= FREE_SIZE) return FREE_SIZE;
    if (!limit_known_) {
      limit_ = std::max(text_limit(fs_.memory_limit()), FREE_SIZE);
      limit_known_ = true;
    }
    return limit_;
  }
  bool reserve(size_t capacity) {
    if (capacity > most(capacity)) return false;
    void* p = fs_.reallocate(data_, capacity);
    if (p == nullptr) return false;
    data_ = static_cast<char*>(p);
    capacity_ = capacity;
    return true;
  }
  // Doubles the capacity (by MIN_CHUNK at least) up to the text limit; false at the
  // limit or when the memory is refused.
  bool grow() {
    const size_t step = capacity_ < MIN_CHUNK ? MIN_CHUNK : capacity_;
    const size_t wanted = capacity_ > SIZE_MAX - step ? SIZE_MAX : capacity_ + step;
    const size_t capacity = std::min(wanted, most(wanted));
    return capacity > capacity_ && reserve(capacity);
  }
  char* release() {
    char* p = data_;
    data_ = nullptr;
    return p;
  }
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  // The first `checked_` bytes are whole well-formed sequences.
  size_t checked_ = 0;

 private:
  const FileSystem& fs_;
  bool limit_known_ = false;
  size_t limit_ = 0;
};

// How reading ended.
enum class ReadEnd { end_of_file, not_utf8, out_of_memory, system_error };

// Checks the bytes that arrived since the last check; true when one of them can never be
// part of UTF-8 text, whatever follows. A sequence cut off at the end waits for the next
// read.
bool breaks_utf8(Buffer* buf) {
  const Utf8Prefix scan =
      scan_utf8(std::string_view(buf->data_ + buf->checked_, buf->size_ - buf->checked_));
  buf->checked_ += scan.valid;
  return scan.broken;
}

// Reads `fd` to end of file into `buf`, or until a byte shows that the text is not UTF-8:
// the verdict is fixed then, and reading on would only cost time and memory. On a system
// error, sets `*error` to its errno value.
ReadEnd read_all(int fd, long long hint, Buffer* buf, const FileSystem& fs, int* error) {
  if (hint > 0) {
    if (static_cast<unsigned long long>(hint) > SIZE_MAX / 2 ||
        !buf->reserve(static_cast<size_t>(hint))) {
      return ReadEnd::out_of_memory;
    }
  }
  for (;;) {
    long n;
    if (buf->size_ == buf->capacity_) {
      // The buffer is full, usually because it holds exactly the reported size. Probe
      // with a small read first, so that a file whose size was right costs no second
      // allocation just to see the end of file.
      char probe[4096];
      n = fs.read_file(fd, probe, sizeof probe);
      if (n > 0) {
        if (!buf->grow()) return ReadEnd::out_of_memory;
        std::memcpy(buf->data_ + buf->size_, probe, static_cast<size_t>(n));
      }
    } else {
      n = fs.read_file(fd, buf->data_ + buf->size_, buf->capacity_ - buf->size_);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return ReadEnd::system_error;
    }
    if (n == 0) return buf->checked_ == buf->size_ ? ReadEnd::end_of_file : ReadEnd::not_utf8;
    buf->size_ += static_cast<size_t>(n);
    if (breaks_utf8(buf)) return ReadEnd::not_utf8;
  }
}

}  // namespace

size_t text_limit(uint64_t memory) {
  // Half: the text is the one large thing a run holds, and the other half is left for
  // the program, its libraries and stack, the check itself (at most a few MiB whatever
  // the text), the allocator's slack while the buffer grows, and, where physical memory is
  // the least limit, the rest of the machine. A text that reaches this is refused as out
  // of memory, before the system would refuse it or end the process for it.
  const uint64_t half = memory / 2;
  return half > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(half);
}

const MemorySources& posix_memory_sources() {
  static constexpr MemorySources POSIX = {posix_soft_limit, posix_read_small_file,
                                          posix_physical_memory};
  return POSIX;
}

uint64_t process_memory_limit(const MemorySources& sources) {
  return std::min({sources.soft_limit(RLIMIT_AS), sources.soft_limit(RLIMIT_DATA),
                   cgroup_memory_limit(sources), sources.physical_memory()});
}

const FileSystem& posix_file_system() {
  static constexpr FileSystem POSIX = {posix_open,  posix_size_of,    posix_read,
                                       posix_close, posix_reallocate, posix_memory_limit};
  return POSIX;
}

bool load_candidate(std::string_view path, CandidateText* text, std::string* err,
                    const FileSystem& fs) {
  const auto failed = [&](const std::string& why) {
    *err = "cannot read ";
    err->append(path);
    *err += ": ";
    *err += why;
    return false;
  };
  if (path.find('\0') != std::string_view::npos) {
    return failed("file name contained an unexpected NUL byte");
  }
  const std::string c_path(path);
  int fd;
  do {
    fd = fs.open_file(c_path.c_str());
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failed(system_error_text(errno));

  Buffer buf(fs);
  int error = 0;
  const ReadEnd end = read_all(fd, fs.size_of(fd), &buf, fs, &error);
  fs.close_file(fd);
  switch (end) {
    case ReadEnd::end_of_file:
      break;
    case ReadEnd::not_utf8:
      return failed("stream did not contain valid UTF-8");
    case ReadEnd::out_of_memory:
      return failed("out of memory");
    case ReadEnd::system_error:
      return failed(system_error_text(error));
  }
  const size_t size = buf.size_;
  *text = CandidateText(buf.release(), size);
  return true;
}

}  // namespace amberlode

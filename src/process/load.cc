// Reading the candidate file through the system interface, as UTF-8 text, within the
// memory that the process can have.
#include "process/load.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/utf8.h"
#include "process/system.h"
#include "process/system_error.h"

namespace amberlode {

void CandidateText::Free::operator()(char* p) const { std::free(p); }

namespace {

// The first read into a buffer with no size hint, and the least growth after that.
constexpr size_t MIN_CHUNK = size_t{64} * 1024;

// A text up to this size is held without asking how much memory the process can have:
// the stack alone is larger. Under a tighter limit the allocation itself fails, with the
// same "out of memory", and a small candidate costs no look at the cgroup files.
constexpr size_t FREE_SIZE = size_t{1} << 20;

// A growing byte buffer that reports allocation failure instead of throwing, and never
// holds more than the text limit.
class Buffer {
 public:
  explicit Buffer(System& fs) : fs_(fs) {}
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
  System& fs_;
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
ReadEnd read_all(int fd, long long hint, Buffer* buf, System& fs, int* error) {
  if (hint > 0) {
    if (static_cast<unsigned long long>(hint) > SIZE_MAX / 2 ||
        !buf->reserve(static_cast<size_t>(hint))) {
      return ReadEnd::out_of_memory;
    }
  }
  for (;;) {
    ssize_t n;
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

bool load_candidate(std::string_view path, CandidateText* text, std::string* err, System& sys,
                    LoadFailure* failure) {
  const auto failed = [&](std::string_view why, LoadFailure kind = LoadFailure::unreadable) {
    *err = file_error("read", path, why);
    if (failure != nullptr) *failure = kind;
    return false;
  };
  std::string why;
  const int fd = open_path(sys, path, OpenFor::reading, &why);
  if (fd < 0) return failed(why);

  Buffer buf(sys);
  int error = 0;
  const ReadEnd end = read_all(fd, sys.size_of(fd), &buf, sys, &error);
  sys.close_file(fd);
  switch (end) {
    case ReadEnd::end_of_file:
      break;
    case ReadEnd::not_utf8:
      return failed("stream did not contain valid UTF-8", LoadFailure::not_utf8);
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

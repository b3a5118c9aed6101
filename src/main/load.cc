// Reading the candidate file. This is the one file of the checker that talks to the
// file system.
#include "main/load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A growing byte buffer that reports allocation failure instead of throwing.
class Buffer {
 public:
  explicit Buffer(const FileSystem& fs) : fs_(fs) {}
  ~Buffer() { std::free(data_); }
  bool reserve(size_t capacity) {
    void* p = fs_.reallocate(data_, capacity);
    if (p == nullptr) return false;
    data_ = static_cast<char*>(p);
    capacity_ = capacity;
    return true;
  }
  char* release() {
    char* p = data_;
    data_ = nullptr;
    return p;
  }
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;

 private:
  const FileSystem& fs_;
};

// Reads `fd` to end of file into `buf`; returns 0, an errno value, or -1 for lack of
// memory.
int read_all(int fd, long long hint, Buffer* buf, const FileSystem& fs) {
  if (hint > 0) {
    if (static_cast<unsigned long long>(hint) > SIZE_MAX / 2 ||
        !buf->reserve(static_cast<size_t>(hint))) {
      return -1;
    }
  }
  for (;;) {
    if (buf->size_ == buf->capacity_) {
      // The buffer is full, usually because it holds exactly the reported size. Probe
      // with a small read first, so that a file whose size was right costs no second
      // allocation just to see the end of file.
      char probe[4096];
      const long n = fs.read_file(fd, probe, sizeof probe);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return 0;
      // Double, so a file that outgrows its hint still costs amortised linear time.
      const size_t grow = buf->capacity_ < MIN_CHUNK ? MIN_CHUNK : buf->capacity_;
      if (buf->capacity_ > SIZE_MAX / 2 || !buf->reserve(buf->capacity_ + grow)) return -1;
      std::memcpy(buf->data_ + buf->size_, probe, static_cast<size_t>(n));
      buf->size_ += static_cast<size_t>(n);
      continue;
    }
    const long n = fs.read_file(fd, buf->data_ + buf->size_, buf->capacity_ - buf->size_);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    buf->size_ += static_cast<size_t>(n);
  }
}

}  // namespace

const FileSystem& posix_file_system() {
  static constexpr FileSystem POSIX = {posix_open, posix_size_of, posix_read, posix_close,
                                       posix_reallocate};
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
  const int status = read_all(fd, fs.size_of(fd), &buf, fs);
  fs.close_file(fd);
  if (status == -1) return failed("out of memory");
  if (status != 0) return failed(system_error_text(status));
  if (!is_valid_utf8(std::string_view(buf.data_, buf.size_))) {
    return failed("stream did not contain valid UTF-8");
  }
  const size_t size = buf.size_;
  *text = CandidateText(buf.release(), size);
  return true;
}

}  // namespace amberlode

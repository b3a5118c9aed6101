// The real system calls behind the interface, and the open shared by load and save.
#include "process/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "process/memory_limit.h"
#include "process/system_error.h"

namespace amberlode {

// Passes file operations straight to system calls, leaving errno for the caller to read. open_path
// runs on whichever System it is given, so a substitute's open_file gets the same NUL check and
// EINTR retry. On success the caller owns the descriptor; on failure *why holds the bare reason,
// which file_error can wrap into a full message.
int System::open_file(const char* path, OpenFor mode) {
  if (mode == OpenFor::reading) return ::open(path, O_RDONLY | O_CLOEXEC);
  return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

long long System::size_of(int fd) {
  struct statx st;
  // The empty path with AT_EMPTY_PATH queries fd itself; a reply whose mask lacks STATX_SIZE falls
  // through to fstat.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_SIZE, &st) == 0 && (st.stx_mask & STATX_SIZE)) {
    return static_cast<long long>(st.stx_size);
  }
  struct stat sb;
  if (::fstat(fd, &sb) == 0) return static_cast<long long>(sb.st_size);
  return -1;
}

ssize_t System::read_file(int fd, char* buf, size_t n) { return ::read(fd, buf, n); }

ssize_t System::write_file(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }

int System::close_file(int fd) { return ::close(fd); }

void* System::reallocate(void* p, size_t n) { return std::realloc(p, n); }

uint64_t System::memory_limit() { return process_memory_limit(); }

System& default_system() {
  static System real;
  return real;
}

int open_path(System& sys, std::string_view path, OpenFor mode, std::string* why) {
  // The system would stop at the first NUL, so "a\0b" would open "a".
  if (path.find('\0') != std::string_view::npos) {
    *why = "file name contained an unexpected NUL byte";
    return -1;
  }
  // A string_view need not end in NUL, hence the copy.
  const std::string c_path(path);
  int fd;
  do {
    fd = sys.open_file(c_path.c_str(), mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) *why = system_error_text(errno);
  return fd;
}

std::string file_error(std::string_view verb, std::string_view path, std::string_view why) {
  std::string s = "cannot ";
  s.append(verb);
  s += ' ';
  s.append(path);
  s += ": ";
  s.append(why);
  return s;
}

}  // namespace amberlode

// The system calls of the commands' files and streams, behind one small interface so that
// tests can make any of them fail. The base class makes the real calls and is the
// process-wide default; a test derives its own, overrides the calls it scripts (keeping
// its script in members, not in globals) and passes it down to the load, the save and the
// output. Every call follows the POSIX contract of the call it names: -1 and errno on
// failure.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace amberlode {

enum class OpenFor {
  reading,  // O_RDONLY
  writing,  // O_WRONLY | O_CREAT | O_TRUNC, mode 0666 before the umask
};

class System {
 public:
  virtual ~System() = default;

  // open(2) for `mode`, always with O_CLOEXEC.
  virtual int open_file(const char* path, OpenFor mode);
  // The file's size in bytes from statx (else fstat), or -1 when the size cannot be had.
  // Procfs files and pipes report 0: the size is a hint, never a cap.
  virtual long long size_of(int fd);
  virtual ssize_t read_file(int fd, char* buf, size_t n);
  virtual ssize_t write_file(int fd, const void* buf, size_t n);
  virtual int close_file(int fd);
  // realloc(3): nullptr when the memory is refused.
  virtual void* reallocate(void* p, size_t n);
  // The bytes of memory the process can really have (process_memory_limit()).
  virtual uint64_t memory_limit();
};

// The real calls, shared by the whole process: the object holds no state.
System& default_system();

// Opens `path` (handed to the system unchanged) for `mode`, retrying after EINTR. On
// failure returns -1 and sets `*why` to the system's error text, or to the reason a path
// holding a NUL byte never reaches the system.
int open_path(System& sys, std::string_view path, OpenFor mode, std::string* why);

// The message of a file that could not be used: "cannot {verb} {path}: {why}".
std::string file_error(std::string_view verb, std::string_view path, std::string_view why);

}  // namespace amberlode

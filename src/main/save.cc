// Saving a file. The one place where the commands create files.
#include "main/save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "main/system_error.h"

namespace amberlode {

bool save_file(std::string_view path, std::string_view content, std::string* err,
               WriteFn write_fn) {
  const auto failed = [&](const std::string& why) {
    *err = "cannot write ";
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
    fd = ::open(c_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failed(system_error_text(errno));
  const int status = write_all(fd, content, write_fn);
  // close can report a write that failed late (NFS, a full disk); EINTR leaves it closed.
  const int closed = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  if (status != 0) return failed(system_error_text(status));
  if (closed != 0) return failed(system_error_text(closed));
  return true;
}

}  // namespace amberlode

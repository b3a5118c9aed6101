// Saving a file through the system interface. The one place where the commands create
// files.
#include "process/save.h"

#include <cerrno>

#include "process/output.h"
#include "process/system_error.h"

namespace amberlode {

bool save_file(std::string_view path, std::string_view content, std::string* err, System& sys) {
  const auto failed = [&](std::string_view why) {
    *err = file_error("write", path, why);
    return false;
  };
  std::string why;
  const int fd = open_path(sys, path, OpenFor::writing, &why);
  if (fd < 0) return failed(why);
  const int status = write_all(fd, content, sys);
  // close can report a write that failed late (NFS, a full disk); EINTR leaves it closed.
  const int closed = sys.close_file(fd) == 0 || errno == EINTR ? 0 : errno;
  if (status != 0) return failed(system_error_text(status));
  if (closed != 0) return failed(system_error_text(closed));
  return true;
}

}  // namespace amberlode

// Standard descriptors and signals at start-up.
#include "process/startup.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace amberlode {

namespace {

void open_on_dev_null(int fd) {
  // open returns the lowest free descriptor; 0..fd-1 are open by now, so it is `fd`.
  const int got = ::open("/dev/null", O_RDWR);
  if (got >= 0 && got != fd) {
    ::dup2(got, fd);
    ::close(got);
  }
}

}  // namespace

void prepare_process() {
  struct pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  int polled;
  do {
    polled = ::poll(fds, 3, 0);
  } while (polled < 0 && errno == EINTR);
  for (int fd = 0; fd < 3; ++fd) {
    bool closed;
    if (polled >= 0) {
      closed = (fds[fd].revents & POLLNVAL) != 0;
    } else {
      // The poll was refused (EINVAL, ENOMEM): ask each descriptor for its flags.
      closed = ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    }
    if (closed) open_on_dev_null(fd);
  }
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace amberlode

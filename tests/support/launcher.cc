// fork/execve launcher for end-to-end tests.
#include "support/launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace amberlode::testing {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// In the child: makes descriptor `fd` what `stream` says. `pipe_end` is the child's end
// of a pipe for the kinds that use one.
void set_up(int fd, Stream stream, int pipe_end) {
  int source = -1;
  switch (stream) {
    case Stream::closed:
      ::close(fd);
      return;
    case Stream::dev_null:
      source = ::open("/dev/null", O_RDWR);
      break;
    case Stream::read_only:
      source = ::open("/dev/null", O_RDONLY);
      break;
    case Stream::dev_full:
      source = ::open("/dev/full", O_WRONLY);
      break;
    case Stream::capture:
    case Stream::broken_pipe:
    case Stream::idle_pipe:
      source = pipe_end;
      break;
  }
  if (source < 0) _exit(126);
  if (source != fd) {
    if (::dup2(source, fd) < 0) _exit(126);
    if (source != pipe_end) ::close(source);
  }
}

bool write_all_to(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool uses_pipe(Stream s) {
  return s == Stream::capture || s == Stream::broken_pipe || s == Stream::idle_pipe;
}

}  // namespace

const char* amberlode_binary() { return AMBERLODE_BINARY; }
const char* amberlode_report_binary() { return AMBERLODE_REPORT_BINARY; }

Outcome launch(const Launch& l) {
  // pipes[fd] = {read end, write end} for the descriptors that use one.
  int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  const Stream kinds[3] = {l.input ? Stream::idle_pipe : l.in, l.out, l.err};
  for (int fd = 0; fd < 3; ++fd) {
    if (uses_pipe(kinds[fd])) check(::pipe2(pipes[fd], O_CLOEXEC) == 0, "pipe");
  }
  // A reader that is gone before the process starts; closing it later would race.
  for (int fd = 0; fd < 3; ++fd) {
    if (kinds[fd] == Stream::broken_pipe) {
      ::close(pipes[fd][0]);
      pipes[fd][0] = -1;
    }
  }
  const char* binary_path = l.binary.empty() ? AMBERLODE_BINARY : l.binary.c_str();
  std::vector<char*> argv;
  for (const std::string& a : l.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  check(pid >= 0, "fork");
  if (pid == 0) {
    // Descriptors are set from the highest down, so that closing 0 or 1 cannot make a
    // later open land on it.
    const int child_end[3] = {pipes[0][0], pipes[1][1], pipes[2][1]};
    // Move every pipe end above 2 first so that dup2 onto 0..2 never clobbers one.
    int moved[3];
    for (int fd = 0; fd < 3; ++fd) {
      moved[fd] = child_end[fd] < 0 ? -1 : ::fcntl(child_end[fd], F_DUPFD, 10);
    }
    for (int fd = 2; fd >= 0; --fd) set_up(fd, kinds[fd], moved[fd]);
    for (int fd = 0; fd < 3; ++fd) {
      if (moved[fd] >= 0) ::close(moved[fd]);
    }
    if (!l.cwd.empty() && ::chdir(l.cwd.c_str()) != 0) _exit(126);
    if (l.address_space) {
      struct rlimit rl = {*l.address_space, *l.address_space};
      if (::setrlimit(RLIMIT_AS, &rl) != 0) _exit(126);
    }
    if (l.data) {
      struct rlimit rl = {*l.data, *l.data};
      if (::setrlimit(RLIMIT_DATA, &rl) != 0) _exit(126);
    }
    if (l.unprivileged && ::geteuid() == 0) {
      // The binary is opened while still root: the build tree may lie in a directory that
      // the unprivileged user cannot search.
      const int binary = ::open(binary_path, O_RDONLY | O_CLOEXEC);
      if (binary < 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(126);
      ::fexecve(binary, argv.data(), environ);
      _exit(127);
    }
    ::execve(binary_path, argv.data(), environ);
    _exit(127);
  }

  if (l.input) {
    // Fed whole, then closed: the child sees end of file after the input.
    check(write_all_to(pipes[0][1], *l.input), "feeding standard input");
    ::close(pipes[0][1]);
    pipes[0][1] = -1;
  }
  Outcome outcome;
  std::string* sinks[3] = {nullptr, &outcome.out, &outcome.err};
  std::vector<struct pollfd> fds;
  for (int fd = 0; fd < 3; ++fd) {
    if (pipes[fd][fd == 0 ? 0 : 1] >= 0) ::close(pipes[fd][fd == 0 ? 0 : 1]);
  }
  for (int fd = 1; fd < 3; ++fd) {
    if (kinds[fd] == Stream::capture) fds.push_back({pipes[fd][0], POLLIN, 0});
  }
  std::vector<int> sink_of;
  for (int fd = 1; fd < 3; ++fd) {
    if (kinds[fd] == Stream::capture) sink_of.push_back(fd);
  }
  size_t open_count = fds.size();
  while (open_count > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      check(false, "poll");
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[sink_of[i]]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int wstatus = 0;
  struct rusage usage = {};
  while (::wait4(pid, &wstatus, 0, &usage) < 0) check(errno == EINTR, "wait4");
  outcome.max_rss_kib = usage.ru_maxrss;
  // The parent's end of an idle standard input closes only now, after the child is done.
  if (pipes[0][1] >= 0) ::close(pipes[0][1]);
  if (WIFEXITED(wstatus)) outcome.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) outcome.signal = WTERMSIG(wstatus);
  return outcome;
}

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/amberlode-test-XXXXXX";
  check(::mkdtemp(templ.data()) != nullptr, "mkdtemp");
  path_ = templ;
  // Readable by the unprivileged user that some tests run the binary as.
  ::chmod(path_.c_str(), 0755);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::write(std::string_view name, std::string_view content) const {
  std::string file = path_ + "/" + std::string(name);
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(content.data(), static_cast<std::streamsize>(content.size()));
  check(f.good(), "writing a scratch file");
  return file;
}

std::optional<std::string> ScratchDir::read(std::string_view name) const {
  std::ifstream in(path_ + "/" + std::string(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome run_report(const ScratchDir& dir, const std::vector<std::string>& args, Stream out) {
  Launch l;
  l.binary = amberlode_report_binary();
  l.cwd = dir.path();
  l.argv = {"amberlode-report"};
  l.argv.insert(l.argv.end(), args.begin(), args.end());
  l.out = out;
  return launch(l);
}

pid_t start_fifo_writer(const std::string& path, int (*body)(int fd)) {
  if (::mkfifo(path.c_str(), 0600) != 0) return -1;
  const pid_t writer = ::fork();
  if (writer == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    _exit(fd < 0 ? 1 : body(fd));
  }
  return writer;
}

Outcome run_candidate(std::string_view content) {
  ScratchDir dir;
  dir.write("cand.txt", content);
  Launch l;
  l.argv = {"amberlode", "cand.txt"};
  l.cwd = dir.path();
  return launch(l);
}

}  // namespace amberlode::testing

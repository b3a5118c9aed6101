// Starts the built amberlode binary as a separate process with a chosen argument vector,
// standard streams and limits, and collects what it wrote and how it ended.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amberlode::testing {

// What a standard descriptor of the child is.
enum class Stream {
  capture,      // a pipe the launcher reads (the default for 1 and 2)
  dev_null,     // /dev/null open for reading and writing (the default for 0)
  closed,       // not open when the process starts
  read_only,    // /dev/null open for reading only
  dev_full,     // /dev/full: every write fails with ENOSPC
  broken_pipe,  // a pipe whose read end was closed before the process started
  idle_pipe,    // a pipe that is never written and never closed (for standard input)
};

struct Launch {
  std::string binary;             // the program to run; empty runs amberlode
  std::vector<std::string> argv;  // raw bytes of each element; empty means no elements
  std::string cwd;                // working directory of the child; empty keeps ours
  Stream in = Stream::dev_null;
  Stream out = Stream::capture;
  Stream err = Stream::capture;
  std::optional<std::string> input;     // when set, standard input is a pipe fed with this
  std::optional<rlim_t> address_space;  // RLIMIT_AS in bytes
  std::optional<rlim_t> data;           // RLIMIT_DATA in bytes
  bool unprivileged = false;            // drop root to an unprivileged user first
};

struct Outcome {
  int status = -1;       // exit status, or -1 when ended by a signal
  int signal = 0;        // the signal that ended it, if one did
  long max_rss_kib = 0;  // the largest resident set the child reached
  std::string out;
  std::string err;
};

Outcome launch(const Launch& launch);

// A scratch directory, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes `content` to the file `name` in the directory and returns its full path.
  std::string write(std::string_view name, std::string_view content) const;
  // The content of the file `name` in the directory, or nothing when there is none.
  std::optional<std::string> read(std::string_view name) const;

 private:
  std::string path_;
};

// Runs "amberlode cand.txt" in a scratch directory holding `content` as cand.txt.
Outcome run_candidate(std::string_view content);

// Runs "amberlode-report ARGS..." in `dir`, standard output as `out`.
Outcome run_report(const ScratchDir& dir, const std::vector<std::string>& args,
                   Stream out = Stream::capture);

// The name of a parameterized case: the `name` field of its parameter.
// NOLINTNEXTLINE(readability-identifier-naming): an operation, named as one.
inline constexpr auto case_name = [](const auto& info) { return std::string(info.param.name); };

// Makes a named pipe at `path` and forks a writer that opens it for writing and ends with
// the status that `body` returns for the descriptor (1 if the open fails). Returns the
// writer's pid, or -1.
pid_t start_fifo_writer(const std::string& path, int (*body)(int fd));

// The paths of the binaries under test.
const char* amberlode_binary();
const char* amberlode_report_binary();

}  // namespace amberlode::testing

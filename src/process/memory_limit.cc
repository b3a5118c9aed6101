// The memory the process can really have: its resource limits, the cgroup limits above
// it and the physical memory, the least of them. Read once, when a large candidate needs
// to know how much of it may be text.
#include "process/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "process/system.h"

namespace amberlode {

uint64_t MemorySources::soft_limit(int resource) {
  struct rlimit rl;
  if (::getrlimit(resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<uint64_t>(rl.rlim_cur);
}

// Files of the kernel's: small, and read in one go up to this size.
constexpr size_t SMALL_FILE = size_t{64} * 1024;

bool MemorySources::read_small_file(const char* path, std::string* content) {
  System& sys = default_system();
  std::string why;
  const int fd = open_path(sys, path, OpenFor::reading, &why);
  if (fd < 0) return false;
  content->assign(SMALL_FILE, '\0');
  size_t size = 0;
  bool ok = true;
  while (size < content->size()) {
    const ssize_t n = sys.read_file(fd, content->data() + size, content->size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  sys.close_file(fd);
  content->resize(size);
  return ok;
}

uint64_t MemorySources::physical_memory() {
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

namespace {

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
                             MemorySources& sources) {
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
uint64_t cgroup_memory_limit(MemorySources& sources) {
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

}  // namespace

MemorySources& default_memory_sources() {
  static MemorySources real;
  return real;
}

uint64_t process_memory_limit(MemorySources& sources) {
  return std::min({sources.soft_limit(RLIMIT_AS), sources.soft_limit(RLIMIT_DATA),
                   cgroup_memory_limit(sources), sources.physical_memory()});
}

}  // namespace amberlode

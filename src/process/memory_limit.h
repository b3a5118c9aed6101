// The memory limit of the process: the least of its resource limits, of the cgroups it
// runs in and of the physical memory. The sources are a seam of their own, so tests can
// give any combination of limits and cgroup files.
#pragma once

#include <cstdint>
#include <string>

namespace amberlode {

// Where the memory limits of the process are read from. The base class reads the real
// ones: getrlimit, the files through default_system(), and
// sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGE_SIZE).
class MemorySources {
 public:
  virtual ~MemorySources() = default;
  // The soft limit of getrlimit resource `resource` in bytes; UINT64_MAX for none.
  virtual uint64_t soft_limit(int resource);
  // The content of the small file at `path`; false when it cannot be read.
  virtual bool read_small_file(const char* path, std::string* content);
  // The physical memory in bytes; UINT64_MAX when unknown.
  virtual uint64_t physical_memory();
};

// The real sources, shared by the whole process: the object holds no state.
MemorySources& default_memory_sources();

// The least of the address-space and data limits (RLIMIT_AS, RLIMIT_DATA), the memory
// limit of the process's cgroup and of every cgroup above it (memory.max of cgroup v2,
// memory.limit_in_bytes of cgroup v1, found through /proc/self/cgroup) and the physical
// memory. UINT64_MAX when none of them is known.
uint64_t process_memory_limit(MemorySources& sources = default_memory_sources());

}  // namespace amberlode

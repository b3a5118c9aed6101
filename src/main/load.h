// Loading the candidate file: the whole content, read to end of file, as strict UTF-8
// text. The descriptor is closed before the load returns, on success and failure alike.
// The text never takes more than half of the memory that the process can really have,
// and reading stops at the first byte that can never be UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace amberlode {

// The candidate text: one buffer, owned here, that tokens view.
class CandidateText {
 public:
  CandidateText() = default;
  // Adopts `data`, a buffer from malloc or realloc, holding `size` bytes.
  CandidateText(char* data, size_t size) : data_(data), size_(size) {}
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  struct Free {
    void operator()(char* p) const;
  };
  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
};

// The system calls the loader makes, so tests can make them fail. Each follows the
// POSIX contract of the call it names, returning -1 and setting errno on failure.
struct FileSystem {
  int (*open_file)(const char* path);
  // The file's size in bytes, or -1 when the size cannot be had.
  long long (*size_of)(int fd);
  long (*read_file)(int fd, char* buf, size_t n);
  void (*close_file)(int fd);
  // Allocation, returning nullptr on failure.
  void* (*reallocate)(void* p, size_t n);
  // The bytes of memory the process can really have (process_memory_limit()), asked
  // only once the text outgrows what any process holds without asking.
  uint64_t (*memory_limit)();
};

// The real calls: open with O_RDONLY | O_CLOEXEC, statx (else fstat), read, close,
// realloc, process_memory_limit.
const FileSystem& posix_file_system();

// The most bytes the loader holds as text when the process can have `memory` bytes.
size_t text_limit(uint64_t memory);

// Where the memory limits of the process are read from, so tests can give their own.
struct MemorySources {
  // The soft limit of getrlimit resource `resource` in bytes; UINT64_MAX for none.
  uint64_t (*soft_limit)(int resource);
  // The content of the small file at `path`; false when it cannot be read.
  bool (*read_small_file)(const char* path, std::string* content);
  // The physical memory in bytes; UINT64_MAX when unknown.
  uint64_t (*physical_memory)();
};

// getrlimit, open/read/close, and sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGE_SIZE).
const MemorySources& posix_memory_sources();

// The least of the address-space and data limits (RLIMIT_AS, RLIMIT_DATA), the memory
// limit of the process's cgroup and of every cgroup above it (memory.max of cgroup v2,
// memory.limit_in_bytes of cgroup v1, found through /proc/self/cgroup) and the physical
// memory. UINT64_MAX when none of them is known.
uint64_t process_memory_limit(const MemorySources& sources = posix_memory_sources());

// Reads the file at `path` (handed to the system unchanged). On failure returns false
// and sets `*err` to "cannot read {path}: {error text}".
bool load_candidate(std::string_view path, CandidateText* text, std::string* err,
                    const FileSystem& fs = posix_file_system());

}  // namespace amberlode

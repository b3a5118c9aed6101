// Loading the candidate file: the whole content, read to end of file, as strict UTF-8
// text. The descriptor is closed before the load returns, on success and failure alike.
#pragma once

#include <cstddef>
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
};

// The real calls: open with O_RDONLY | O_CLOEXEC, statx (else fstat), read, close.
const FileSystem& posix_file_system();

// Reads the file at `path` (handed to the system unchanged). On failure returns false
// and sets `*err` to "cannot read {path}: {error text}".
bool load_candidate(std::string_view path, CandidateText* text, std::string* err,
                    const FileSystem& fs = posix_file_system());

}  // namespace amberlode

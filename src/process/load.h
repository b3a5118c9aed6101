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

#include "process/system.h"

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

// The most bytes the loader holds as text when the process can have `memory` bytes.
size_t text_limit(uint64_t memory);

// Why a load failed: the file could not be read, or it is not UTF-8, which is a verdict
// on the candidate.
enum class LoadFailure { unreadable, not_utf8 };

// Reads the file at `path` (handed to the system unchanged). On failure returns false,
// sets `*err` to "cannot read {path}: {error text}" and, when `failure` is given, says why.
bool load_candidate(std::string_view path, CandidateText* text, std::string* err,
                    System& sys = default_system(), LoadFailure* failure = nullptr);

}  // namespace amberlode

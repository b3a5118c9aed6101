// What the fuzz targets share: the failure that libFuzzer (or the corpus replay) reports,
// the reader of the input as a stream of bytes, and small models of the text rules written
// apart from the checker's own code, so that a target compares two independent answers
// rather than one answer with itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/u128.h"

// Marks a model's own loops: their comparisons are no coverage of the checker, and with
// libFuzzer's instrumentation they would only slow each run.
#if defined(__clang__)
#define UNINSTRUMENTED __attribute__((no_sanitize("coverage")))
#else
#define UNINSTRUMENTED __attribute__((no_sanitize_coverage))
#endif

namespace amberlode::fuzz {

// Ends the run with a crash that libFuzzer records, naming the broken property.
[[noreturn]] inline void broken(const char* property, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail: %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

inline void require(bool holds, const char* property, std::string_view detail = {}) {
  if (!holds) broken(property, detail);
}

// The input one byte at a time, then zeros once it is used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A period of the given primes, each to a power below `exponents` read from one byte, and
// cut short where the next factor would take it above `most`.
inline uint64_t period_of_primes(Bytes& in, std::span<const uint64_t> primes, unsigned exponents,
                                 uint64_t most) {
  uint64_t period = 1;
  for (const uint64_t p : primes) {
    for (unsigned e = in.next() % exponents; e > 0 && period * p <= most; --e) period *= p;
  }
  return period;
}

// The divisors of `period` from `least` on, increasing.
UNINSTRUMENTED inline std::vector<uint64_t> divisors_from(uint64_t least, uint64_t period) {
  std::vector<uint64_t> divisors;
  for (uint64_t d = least; d <= period; ++d) {
    if (period % d == 0) divisors.push_back(d);
  }
  return divisors;
}

// The code points of `bytes`, or nothing when it is not strict UTF-8. Decodes by value
// (then refuses overlong forms, surrogates and values above U+10FFFF), where the checker
// works from the ranges of each byte.
inline std::optional<std::u32string> decode_strict(std::string_view bytes) {
  std::u32string out;
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    size_t len;
    char32_t c;
    char32_t least;
    if (b < 0x80) {
      len = 1, c = b, least = 0;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2, c = b & 0x1Fu, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, c = b & 0x0Fu, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, c = b & 0x07u, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (len > bytes.size() - i) return std::nullopt;
    for (size_t j = 1; j < len; ++j) {
      const unsigned char cb = static_cast<unsigned char>(bytes[i + j]);
      if ((cb & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (cb & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += len;
  }
  return out;
}

// Unicode White_Space, listed code point by code point: 25 of them.
inline bool listed_white_space(char32_t c) {
  static constexpr char32_t WHITE_SPACE[] = {
      0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
      0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
      0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
  };
  for (char32_t w : WHITE_SPACE) {
    if (c == w) return true;
  }
  return false;
}

// C0, DEL and C1: the General_Category Cc.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// General_Category Cf, listed from the Unicode Character Database.
inline bool listed_format(char32_t c) {
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range FORMAT[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
      {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
      {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const Range& r : FORMAT) {
    if (c >= r.lo && c <= r.hi) return true;
  }
  return false;
}

}  // namespace amberlode::fuzz

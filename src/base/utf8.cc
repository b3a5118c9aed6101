// Strict UTF-8 validation, decoding and repair.
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace amberlode {

namespace {

uint8_t byte_at(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the longest prefix of `bytes` that is a well-formed sequence or the start of
// one (a maximal subpart), at least 1 for non-empty input; `*complete` says whether it is
// a whole character.
size_t maximal_subpart(std::string_view bytes, bool* complete) {
  const uint8_t b0 = byte_at(bytes, 0);
  *complete = false;
  if (b0 < 0x80) {
    *complete = true;
    return 1;
  }
  size_t need;
  uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong three-byte forms
    if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;  // no overlong four-byte forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;  // a continuation byte, C0, C1 or F5..FF
  }
  size_t i = 1;
  for (; i < need; ++i) {
    if (i >= bytes.size()) return i;
    const uint8_t b = byte_at(bytes, i);
    if (i == 1 ? (b < lo || b > hi) : !is_continuation(b)) return i;
  }
  *complete = true;
  return need;
}

}  // namespace

size_t valid_sequence_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  bool complete;
  const size_t n = maximal_subpart(bytes, &complete);
  return complete ? n : 0;
}

Utf8Prefix scan_utf8(std::string_view bytes) {
  size_t i = 0;
  const size_t size = bytes.size();
  while (i < size) {
    // Candidates are mostly ASCII: skip eight bytes at a time while none has its top bit.
    while (i + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    if (i >= size) break;
    const uint8_t lead = byte_at(bytes, i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    bool complete;
    const size_t n = maximal_subpart(bytes.substr(i), &complete);
    if (!complete) {
      // Only a lead byte whose sequence runs into the end can still be completed.
      const bool cut_off = i + n == size && lead >= 0xC2 && lead <= 0xF4;
      return {i, !cut_off};
    }
    i += n;
  }
  return {size, false};
}

bool is_valid_utf8(std::string_view bytes) { return scan_utf8(bytes).valid == bytes.size(); }

char32_t decode_next(std::string_view text, size_t* pos) {
  const size_t i = *pos;
  const uint8_t b0 = byte_at(text, i);
  if (b0 < 0x80) {
    *pos = i + 1;
    return b0;
  }
  if (b0 < 0xE0) {
    *pos = i + 2;
    return (char32_t{b0 & 0x1Fu} << 6) | (byte_at(text, i + 1) & 0x3Fu);
  }
  if (b0 < 0xF0) {
    *pos = i + 3;
    return (char32_t{b0 & 0x0Fu} << 12) | (char32_t{byte_at(text, i + 1) & 0x3Fu} << 6) |
           (byte_at(text, i + 2) & 0x3Fu);
  }
  *pos = i + 4;
  return (char32_t{b0 & 0x07u} << 18) | (char32_t{byte_at(text, i + 1) & 0x3Fu} << 12) |
         (char32_t{byte_at(text, i + 2) & 0x3Fu} << 6) | (byte_at(text, i + 3) & 0x3Fu);
}

void append_utf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    bool complete;
    const size_t n = maximal_subpart(bytes.substr(i), &complete);
    if (complete) {
      out.append(bytes.substr(i, n));
    } else {
      append_utf8(0xFFFD, &out);
    }
    i += n;
  }
  return out;
}

std::string escape_invalid_utf8(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    bool complete;
    const size_t n = maximal_subpart(bytes.substr(i), &complete);
    if (complete) {
      if (bytes[i] == '\\') out.push_back('\\');
      out.append(bytes.substr(i, n));
    } else {
      for (size_t j = i; j < i + n; ++j) {
        const uint8_t b = byte_at(bytes, j);
        out += "\\x";
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0xF]);
      }
    }
    i += n;
  }
  return out;
}

}  // namespace amberlode

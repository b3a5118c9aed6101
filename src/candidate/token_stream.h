// Forward-only tokens over the candidate text. A token is a maximal run of characters
// that are not White_Space; tokens are views and never outlive the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace amberlode {

class TokenStream {
 public:
  // `text` must be valid UTF-8 and outlive the stream.
  explicit TokenStream(std::string_view text) : text_(text) {}

  // The next token, or nothing once the text is used up (and from then on).
  std::optional<std::string_view> next_token();

  // The common case of a field, without the general path: when the next token is 1 to 19
  // ASCII digits after ASCII white space only, and ends at ASCII white space or at the end
  // of the text, takes it and sets `*value` to its value (below 10^19 < 2^64). Otherwise
  // takes nothing and returns false, and next_token() reads the token as usual.
  bool next_plain_number(uint64_t* value) {
    if (exhausted_) return false;
    const size_t size = text_.size();
    size_t pos = offset_;
    while (pos < size && is_ascii_space(text_[pos])) ++pos;
    const size_t start = pos;
    uint64_t v = 0;
    while (pos < size && pos - start < PLAIN_DIGITS) {
      const unsigned digit = static_cast<unsigned char>(text_[pos]) - unsigned{'0'};
      if (digit > 9) break;
      v = v * 10 + digit;
      ++pos;
    }
    if (pos == start) return false;
    if (pos < size) {
      if (!is_ascii_space(text_[pos])) return false;
      offset_ = pos + 1;
    } else {
      exhausted_ = true;
      offset_ = size;
    }
    *value = v;
    return true;
  }

  // Takes one more token. If there is one, returns false and sets `*err` to
  // "unexpected extra token {quoted token}".
  bool expect_end(std::string* err);

 private:
  static constexpr size_t PLAIN_DIGITS = 19;  // 10^19 - 1 < 2^64
  static bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  std::string_view text_;
  size_t offset_ = 0;
  bool exhausted_ = false;
};

}  // namespace amberlode

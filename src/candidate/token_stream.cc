// Tokenizing the candidate text on Unicode White_Space.
#include "candidate/token_stream.h"

#include <cstdint>

#include "base/utf8.h"
#include "candidate/quote.h"
#include "candidate/unicode_tables.h"

namespace amberlode {

namespace {

// The ASCII white space: U+0009..U+000D and U+0020. Every other White_Space code point
// lies at U+0085 or above, so an ASCII byte is decided here without the table.
bool is_ascii_space(uint8_t b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

// Whether the character at `pos` is white space; sets `*next` past it.
bool white_space_at(std::string_view text, size_t pos, size_t* next) {
  const uint8_t b = static_cast<uint8_t>(text[pos]);
  if (b < 0x80) {
    *next = pos + 1;
    return is_ascii_space(b);
  }
  *next = pos;
  return is_white_space(decode_next(text, next));
}

}  // namespace

std::optional<std::string_view> TokenStream::next_token() {
  if (exhausted_) return std::nullopt;
  size_t pos = offset_;
  size_t next = pos;
  while (pos < text_.size() && white_space_at(text_, pos, &next)) pos = next;
  if (pos >= text_.size()) {
    exhausted_ = true;
    offset_ = text_.size();
    return std::nullopt;
  }
  const size_t start = pos;
  while (pos < text_.size() && !white_space_at(text_, pos, &next)) pos = next;
  const std::string_view token = text_.substr(start, pos - start);
  if (pos >= text_.size()) {
    exhausted_ = true;
    offset_ = text_.size();
  } else {
    offset_ = next;  // past the terminating white space character
  }
  return token;
}

bool TokenStream::expect_end(std::string* err) {
  const std::optional<std::string_view> surplus = next_token();
  if (!surplus) return true;
  *err = "unexpected extra token " + quote_token(*surplus);
  return false;
}

}  // namespace amberlode

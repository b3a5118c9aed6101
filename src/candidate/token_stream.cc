// Tokenizing the candidate text on Unicode White_Space.
#include "candidate/token_stream.h"

#include <array>
#include <cstdint>

#include "base/utf8.h"
#include "candidate/quote.h"
#include "candidate/unicode_lookup.h"

namespace amberlode {

namespace {

// What a byte says on its own. The ASCII white space is U+0009..U+000D and U+0020; every
// other White_Space code point lies at U+0085 or above, so only a byte of 0x80 or more
// starts a character that needs the table.
enum class ByteKind : uint8_t { token, space, multibyte };

constexpr std::array<ByteKind, 256> BYTE_KINDS = [] {
  std::array<ByteKind, 256> kinds{};
  for (unsigned b = 0; b < 256; ++b) {
    if (b >= 0x80) {
      kinds[b] = ByteKind::multibyte;
    } else if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
      kinds[b] = ByteKind::space;
    } else {
      kinds[b] = ByteKind::token;
    }
  }
  return kinds;
}();

ByteKind kind_of(char c) { return BYTE_KINDS[static_cast<uint8_t>(c)]; }

}  // namespace

std::optional<std::string_view> TokenStream::next_token() {
  if (exhausted_) return std::nullopt;
  const std::string_view text = text_;
  size_t pos = offset_;
  // Skip white space; a multibyte character is decoded only where it stands.
  while (pos < text.size()) {
    const ByteKind kind = kind_of(text[pos]);
    if (kind == ByteKind::token) break;
    if (kind == ByteKind::space) {
      ++pos;
      continue;
    }
    size_t next = pos;
    if (!is_white_space(decode_next(text, &next))) break;
    pos = next;
  }
  if (pos >= text.size()) {
    exhausted_ = true;
    offset_ = text.size();
    return std::nullopt;
  }
  const size_t start = pos;
  // The token runs to the next white space character, whose end is where the next
  // token's search begins.
  size_t resume = text.size();
  while (pos < text.size()) {
    const ByteKind kind = kind_of(text[pos]);
    if (kind == ByteKind::token) {
      ++pos;
      continue;
    }
    if (kind == ByteKind::space) {
      resume = pos + 1;
      break;
    }
    size_t next = pos;
    if (is_white_space(decode_next(text, &next))) {
      resume = next;
      break;
    }
    pos = next;
  }
  if (pos >= text.size()) {
    exhausted_ = true;
    offset_ = text.size();
  } else {
    offset_ = resume;
  }
  return text.substr(start, pos - start);
}

bool TokenStream::expect_end(std::string* err) {
  const std::optional<std::string_view> surplus = next_token();
  if (!surplus) return true;
  *err = "unexpected extra token " + quote_token(*surplus);
  return false;
}

}  // namespace amberlode

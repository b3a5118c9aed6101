// Fuzz target: UTF-8 validation, the token stream and the quoting of tokens, on arbitrary
// bytes. Text that is valid UTF-8 (by an independent decoder, which must agree with the
// checker's validator) is split into tokens, and
//   - every token is a non-empty, in-bounds view with no White_Space character in it;
//   - the tokens come in order without overlap, and the text between them (and before the
//     first, and after the last) is all White_Space, at least one character between two
//     tokens: tokens and white space together give back the text;
//   - the quoted form of every token, and of the whole text, is valid UTF-8 between double
//     quotes, holds no raw control (C0, DEL, C1) or format (Cf) character, escapes only
//     what cannot be shown raw, and unquotes to the original.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "candidate/number.h"
#include "candidate/quote.h"
#include "candidate/token_stream.h"
#include "candidate/unicode_lookup.h"
#include "fuzz_support.h"

namespace amberlode::fuzz {
namespace {

bool all_white_space(std::string_view bytes) {
  const std::optional<std::u32string> chars = decode_strict(bytes);
  require(chars.has_value(), "a slice between tokens is whole characters");
  for (char32_t c : *chars) {
    if (!is_white_space(c)) return false;
  }
  return true;
}

// A character the quoted form may hold as itself.
bool shown_raw(char32_t c) { return is_printable(c) && !is_grapheme_extend(c); }

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

// The text that quoted form `q` stands for, checking each escape is the one quoting
// writes; nothing when `q` is not such a form.
std::optional<std::u32string> unquote(const std::u32string& q) {
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') return std::nullopt;
  std::u32string out;
  for (size_t i = 1; i + 1 < q.size(); ++i) {
    const char32_t c = q[i];
    if (c == '"') return std::nullopt;  // a raw quote would end the form early
    if (c != '\\') {
      if (!shown_raw(c)) return std::nullopt;
      out.push_back(c);
      continue;
    }
    if (i + 2 >= q.size()) return std::nullopt;
    const char32_t e = q[++i];
    switch (e) {
      case '0':
        out.push_back(0);
        continue;
      case '"':
        out.push_back('"');
        continue;
      case '\\':
        out.push_back('\\');
        continue;
      case 't':
        out.push_back('\t');
        continue;
      case 'r':
        out.push_back('\r');
        continue;
      case 'n':
        out.push_back('\n');
        continue;
      case 'u':
        break;
      default:
        return std::nullopt;
    }
    if (q[++i] != '{') return std::nullopt;
    char32_t value = 0;
    size_t digits = 0;
    while (i + 1 < q.size() - 1 && hex_value(q[i + 1]) >= 0) {
      if (digits == 0 && q[i + 1] == '0' && hex_value(q[i + 2]) >= 0) return std::nullopt;
      value = value * 16 + static_cast<char32_t>(hex_value(q[++i]));
      if (++digits > 6) return std::nullopt;
    }
    if (digits == 0 || q[++i] != '}') return std::nullopt;
    // An escape is for a character that cannot be shown raw, and not one with a short form.
    if (shown_raw(value) || value == 0 || value == '\t' || value == '\r' || value == '\n') {
      return std::nullopt;
    }
    out.push_back(value);
  }
  return out;
}

void check_quoting(std::string_view token) {
  const std::string quoted = quote_token(token);
  const std::optional<std::u32string> chars = decode_strict(quoted);
  require(chars.has_value(), "a quoted token is valid UTF-8", quoted);
  require(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"',
          "a quoted token is between double quotes", quoted);
  for (char32_t c : *chars) {
    require(!is_control(c), "a quoted token holds no raw control character", quoted);
    require(!listed_format(c), "a quoted token holds no raw format character", quoted);
  }
  const std::optional<std::u32string> back = unquote(*chars);
  require(back.has_value(), "a quoted token is well-formed", quoted);
  require(*back == *decode_strict(token), "a quoted token unquotes to the token", quoted);
}

void check_tokens(std::string_view text) {
  const std::less<const char*> before;
  const char* const begin = text.data();
  const char* const end = text.data() + text.size();
  TokenStream tokens(text);
  size_t offset = 0;  // where the previous token ended
  size_t count = 0;
  while (const std::optional<std::string_view> token = tokens.next_token()) {
    require(++count <= text.size(), "there are no more tokens than bytes");
    require(!token->empty(), "a token is not empty");
    require(!before(token->data(), begin) && !before(end, token->data() + token->size()),
            "a token lies within the text");
    const size_t start = static_cast<size_t>(token->data() - begin);
    require(start >= offset, "tokens come in order without overlap");
    const std::string_view gap = text.substr(offset, start - offset);
    require(all_white_space(gap), "only white space lies between tokens", gap);
    require(count == 1 || !gap.empty(), "white space separates two tokens");
    const std::optional<std::u32string> chars = decode_strict(*token);
    require(chars.has_value(), "a token is whole characters", *token);
    for (char32_t c : *chars) {
      require(!is_white_space(c), "a token holds no white space", *token);
    }
    check_quoting(*token);
    offset = start + token->size();
  }
  require(all_white_space(text.substr(offset)), "only white space follows the last token");
  require(!tokens.next_token(), "an exhausted stream stays exhausted");

  // The plain-number path, tried before every token, takes only tokens of 1 to 19 ASCII
  // digits, with the value parse_decimal gives them; it refuses such a token only when
  // white space beside it is not ASCII; and it leaves the stream where next_token would.
  TokenStream plain(text);
  TokenStream general(text);
  size_t previous_end = 0;
  for (;;) {
    uint64_t value = 0;
    const bool took = plain.next_plain_number(&value);
    const std::optional<std::string_view> token = general.next_token();
    if (!token) {
      require(!took, "the plain path takes nothing after the last token");
      break;
    }
    const size_t start = static_cast<size_t>(token->data() - begin);
    const size_t after = start + token->size();
    const bool digits =
        token->size() <= 19 && token->find_first_not_of("0123456789") == std::string_view::npos;
    if (took) {
      require(digits && parse_decimal(*token) == u128{value},
              "the plain path takes a plain number with its value", *token);
    } else {
      require(plain.next_token() == token, "a refused token is left for next_token", *token);
      const auto ascii = [](std::string_view bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
      };
      require(!digits || !ascii(text.substr(previous_end, start - previous_end)) ||
                  (after < text.size() && !ascii(text.substr(after, 1))),
              "the plain path refuses a plain number only beside other white space", *token);
    }
    previous_end = after;
  }
  require(!plain.next_token(), "both streams end together");

  // expect_end on a fresh stream: true exactly when there is no token, else a reason
  // that quotes the first one.
  TokenStream fresh(text);
  TokenStream first(text);
  std::string err;
  const std::optional<std::string_view> head = first.next_token();
  const bool at_end = fresh.expect_end(&err);
  require(at_end == !head, "expect_end is true exactly on a text without tokens");
  if (head) {
    require(err == "unexpected extra token " + quote_token(*head), "expect_end reason", err);
  }
}

}  // namespace
}  // namespace amberlode::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace amberlode;
  using namespace amberlode::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::u32string> chars = decode_strict(bytes);
  require(is_valid_utf8(bytes) == chars.has_value(), "is_valid_utf8 agrees with the decoder");
  if (!chars) {
    // Repairs of bytes that are not UTF-8 give UTF-8.
    require(decode_strict(replace_invalid_utf8(bytes)).has_value(),
            "replace_invalid_utf8 gives valid UTF-8");
    require(decode_strict(escape_invalid_utf8(bytes)).has_value(),
            "escape_invalid_utf8 gives valid UTF-8");
    return 0;
  }
  require(replace_invalid_utf8(bytes) == bytes, "replace_invalid_utf8 keeps valid UTF-8");
  size_t pos = 0;
  for (char32_t c : *chars) {
    require(decode_next(bytes, &pos) == c, "decode_next agrees with the decoder");
    require(is_white_space(c) == listed_white_space(c), "White_Space table", bytes);
  }
  require(pos == bytes.size(), "decode_next ends at the end of the text");
  check_tokens(bytes);
  check_quoting(bytes);
  return 0;
}

// Quoting and escaping of tokens.
#include "candidate/quote.h"

#include "base/utf8.h"
#include "candidate/unicode_lookup.h"

namespace amberlode {

namespace {

void append_unicode_escape(char32_t c, std::string* out) {
  static constexpr char HEX[] = "0123456789abcdef";
  char digits[8];
  int n = 0;
  do {
    digits[n++] = HEX[c & 0xF];
    c >>= 4;
  } while (c != 0);
  *out += "\\u{";
  while (n > 0) out->push_back(digits[--n]);
  out->push_back('}');
}

}  // namespace

std::string quote_token(std::string_view token) {
  std::string out;
  out.reserve(token.size() + 2);
  out.push_back('"');
  size_t pos = 0;
  while (pos < token.size()) {
    const char32_t c = decode_next(token, &pos);
    switch (c) {
      case 0x00:
        out += "\\0";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\'':
        out.push_back('\'');
        continue;
      default:
        break;
    }
    // Grapheme_Extend is tested first: some such marks are printable by category.
    if (!is_grapheme_extend(c) && is_printable(c)) {
      append_utf8(c, &out);
    } else {
      append_unicode_escape(c, &out);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace amberlode

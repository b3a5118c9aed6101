// Strict UTF-8 as the Unicode Standard defines it: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF, no truncated sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace amberlode {

// Whether every byte of `bytes` belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view bytes);

// How the bytes of a stream read so far stand. `valid` is the length of the longest
// prefix made of whole well-formed sequences. `broken` says that the bytes after it can
// never become well formed, whatever follows; otherwise they are the start of a sequence
// that the end of `bytes` cut off (at most three bytes), or there are none.
struct Utf8Prefix {
  size_t valid = 0;
  bool broken = false;
};
Utf8Prefix scan_utf8(std::string_view bytes);

// Length of the well-formed sequence at the start of `bytes`, or 0 if there is none.
size_t valid_sequence_length(std::string_view bytes);

// Decodes the character at `*pos` of text already known to be valid UTF-8 and moves
// `*pos` past it.
char32_t decode_next(std::string_view text, size_t* pos);

// Appends the UTF-8 encoding of code point `c` to `out`.
void append_utf8(char32_t c, std::string* out);

// `bytes` with every ill-formed part replaced by U+FFFD, one per maximal ill-formed
// subpart.
std::string replace_invalid_utf8(std::string_view bytes);

// `bytes` with every byte that is not part of a well-formed sequence shown as \xHH, and
// backslashes doubled, so that the result is valid UTF-8 and tells the bytes apart.
std::string escape_invalid_utf8(std::string_view bytes);

}  // namespace amberlode

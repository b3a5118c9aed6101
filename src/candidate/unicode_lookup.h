// Unicode character properties that the tokenizer and the quoting of tokens need, from
// the Unicode Character Database 17.0.0 (the tables of unicode_tables.h).
#pragma once

namespace amberlode {

// White_Space: the 25 code points that separate tokens.
bool is_white_space(char32_t c);

// Grapheme_Extend: marks that a quoted token shows as \u{...} escapes.
bool is_grapheme_extend(char32_t c);

// U+0020, and every code point whose General_Category is none of Cc, Cf, Cs, Co, Cn,
// Zl, Zp, Zs.
bool is_printable(char32_t c);

}  // namespace amberlode

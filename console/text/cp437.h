// Code page 437, the PC's 8-bit character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// The Unicode code point of the glyph the PC shows for a character; the
// graphic glyphs of 1-31 and 127 included, 0 and 255 shown as blanks.
char32_t cp437_glyph(unsigned char ch);

// The PC character whose glyph is the code point, or -1 when there is none.
int cp437_from_unicode(char32_t code_point);

// Appends a code point as UTF-8.
void append_utf8(std::string& out, char32_t cp);

}  // namespace console

// The character sets a terminal may take, how each PC character goes out in
// them, and what a typed byte stands for.
#pragma once

#include <string>
#include <string_view>

namespace console {

enum class Charset : unsigned char {
  ascii,   // printable ASCII only; any other PC character shows as "?"
  utf8,    // every PC character as its Unicode glyph
  cp437,   // the PC's own: characters 128-255 as themselves
  latin1,  // ISO 8859-1
  latin9,  // ISO 8859-15
  koi8r,   // KOI8-R
  cp850,   // the PC's Western European code page
};

// Appends the bytes that stand for one PC character: its glyph as UTF-8, its
// byte in an 8-bit charset, or a close ASCII stand-in where the charset has
// none ("?" in ASCII). Never a control byte (0-31, 127), and in the ISO 8859
// charsets never a C1 control (128-159).
void append_glyph(std::string& out, unsigned char ch, Charset charset);

// The PC character that a byte from 128 up stands for when typed on a
// terminal of an 8-bit charset, -1 for none. In ASCII the byte is taken as
// the PC character itself, as a PC takes it.
int pc_character_of_byte(unsigned char byte, Charset charset);

// The charset of the terminal: the PC's own when TERM names a terminal that
// shows code page 437 itself, whatever the locale; otherwise the charset
// that the locale's name gives after its dot, ASCII when it gives none or
// one not known here.
Charset terminal_charset(std::string_view term, std::string_view locale);

}  // namespace console

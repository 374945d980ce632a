#include "console/text/charset.h"

#include "console/text/cp437.h"

namespace console {

namespace {

// A glyph of PC 1-31 that an 8-bit charset has as one of its own bytes.
struct LowGlyph {
  unsigned char pc = 0;  // 0: no glyph
  unsigned char byte = 0;
};

// How the PC characters go out in one 8-bit charset: PC 128-255 each as the
// charset's byte for its glyph, or where the charset has none as an ASCII
// stand-in (+, - and | for box lines, # for blocks and shades, the bare
// letter for an accented or Greek one). Printable ASCII goes out as itself.
struct EightBitTable {
  unsigned char upper[128];
  LowGlyph low[2];
};

// ASCII look-alikes of the glyphs of PC 0-31 (☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼)
// and 127 (⌂), for every 8-bit charset: those bytes are the terminal's
// controls. A terminal that shows code page 437 itself acts on them too
// (bell, backspace, tab, line feed, carriage return, Esc, and more on some)
// and may drop 127, so it gets these same look-alikes, which it shows as
// they are.
constexpr char low_stand_ins[] = " oo*****#o#oo***><|!PS-|^v><L-^v";
constexpr char delete_stand_in = '^';

// ISO 8859-1: the letters of Western Europe; no box lines, blocks or Greek.
constexpr EightBitTable latin1_table = {
    {
        0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7,  // Çüéâäàåç
        0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // êëèïîìÄÅ
        0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9,  // ÉæÆôöòûù
        0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 'P', 'f',  // ÿÖÜ¢£¥₧ƒ
        0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA,  // áíóúñÑªº
        0xBF, '-', 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  // ¿⌐¬½¼¡«»
        '#', '#', '#', '|', '+', '+', '+', '+',  // ░▒▓│┤╡╢╖
        '+', '+', '|', '+', '+', '+', '+', '+',  // ╕╣║╗╝╜╛┐
        '+', '+', '+', '+', '-', '+', '+', '+',  // └┴┬├─┼╞╟
        '+', '+', '+', '+', '+', '-', '+', '+',  // ╚╔╩╦╠═╬╧
        '+', '+', '+', '+', '+', '+', '+', '+',  // ╨╤╥╙╘╒╓╫
        '+', '+', '+', '#', '#', '#', '#', '#',  // ╪┘┌█▄▌▐▀
        'a', 0xDF, 'G', 'p', 'S', 's', 0xB5, 't',  // αßΓπΣσµτ
        'F', 'O', 'O', 'd', '8', 'o', 'e', 'n',  // ΦΘΩδ∞φε∩
        '=', 0xB1, '>', '<', '|', '|', 0xF7, '~',  // ≡±≥≤⌠⌡÷≈
        0xB0, '.', 0xB7, 'v', 'n', 0xB2, '#', 0xA0,  // °∙·√ⁿ²■, no-break space
    },
    {{0x14, 0xB6}, {0x15, 0xA7}},
};

// ISO 8859-15: as ISO 8859-1, but the euro sign and other letters in place of
// ¼ and ½, which then go out as a stand-in.
constexpr EightBitTable latin9_of(EightBitTable table) {
  table.upper[0xAB - 128] = '/';  // ½
  table.upper[0xAC - 128] = '/';  // ¼
  return table;
}
constexpr EightBitTable latin9_table = latin9_of(latin1_table);

// KOI8-R: every box line and block of the PC, and no accented Latin letters.
constexpr EightBitTable koi8r_table = {
    {
        'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c',  // Çüéâäàåç
        'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',  // êëèïîìÄÅ
        'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u',  // ÉæÆôöòûù
        'y', 'O', 'U', 'c', 'L', 'Y', 'P', 'f',  // ÿÖÜ¢£¥₧ƒ
        'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o',  // áíóúñÑªº
        '?', '-', '-', '/', '/', '!', '<', '>',  // ¿⌐¬½¼¡«»
        0x90, 0x91, 0x92, 0x81, 0x87, 0xB2, 0xB4, 0xA7,  // ░▒▓│┤╡╢╖
        0xA6, 0xB5, 0xA1, 0xA8, 0xAE, 0xAD, 0xAC, 0x83,  // ╕╣║╗╝╜╛┐
        0x84, 0x89, 0x88, 0x86, 0x80, 0x8A, 0xAF, 0xB0,  // └┴┬├─┼╞╟
        0xAB, 0xA5, 0xBB, 0xB8, 0xB1, 0xA0, 0xBE, 0xB9,  // ╚╔╩╦╠═╬╧
        0xBA, 0xB6, 0xB7, 0xAA, 0xA9, 0xA2, 0xA4, 0xBD,  // ╨╤╥╙╘╒╓╫
        0xBC, 0x85, 0x82, 0x8D, 0x8C, 0x8E, 0x8F, 0x8B,  // ╪┘┌█▄▌▐▀
        'a', 's', 'G', 'p', 'S', 's', 'u', 't',  // αßΓπΣσµτ
        'F', 'O', 'O', 'd', '8', 'o', 'e', 'n',  // ΦΘΩδ∞φε∩
        '=', '+', 0x99, 0x98, 0x93, 0x9B, 0x9F, 0x97,  // ≡±≥≤⌠⌡÷≈
        0x9C, 0x95, 0x9E, 0x96, 'n', 0x9D, 0x94, 0x9A,  // °∙·√ⁿ²■, no-break space
    },
    {},
};

// Code page 850: the PC's accented letters and its single or double box lines,
// but not the lines that mix the two.
constexpr EightBitTable cp850_table = {
    {
        0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,  // Çüéâäàåç
        0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,  // êëèïîìÄÅ
        0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,  // ÉæÆôöòûù
        0x98, 0x99, 0x9A, 0xBD, 0x9C, 0xBE, 'P', 0x9F,  // ÿÖÜ¢£¥₧ƒ
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,  // áíóúñÑªº
        0xA8, '-', 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,  // ¿⌐¬½¼¡«»
        0xB0, 0xB1, 0xB2, 0xB3, 0xB4, '+', '+', '+',  // ░▒▓│┤╡╢╖
        '+', 0xB9, 0xBA, 0xBB, 0xBC, '+', '+', 0xBF,  // ╕╣║╗╝╜╛┐
        0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, '+', '+',  // └┴┬├─┼╞╟
        0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, '+',  // ╚╔╩╦╠═╬╧
        '+', '+', '+', '+', '+', '+', '+', '+',  // ╨╤╥╙╘╒╓╫
        '+', 0xD9, 0xDA, 0xDB, 0xDC, '#', '#', 0xDF,  // ╪┘┌█▄▌▐▀
        'a', 0xE1, 'G', 'p', 'S', 's', 0xE6, 't',  // αßΓπΣσµτ
        'F', 'O', 'O', 'd', '8', 'o', 'e', 'n',  // ΦΘΩδ∞φε∩
        '=', 0xF1, '>', '<', '|', '|', 0xF6, '~',  // ≡±≥≤⌠⌡÷≈
        0xF8, '.', 0xFA, 'v', 'n', 0xFD, 0xFE, 0xFF,  // °∙·√ⁿ²■, no-break space
    },
    {{0x14, 0xF4}, {0x15, 0xF5}},
};

// The PC's own code page: every character as itself.
constexpr EightBitTable cp437_table = [] {
  EightBitTable t{};
  for (int i = 0; i < 128; ++i) t.upper[i] = static_cast<unsigned char>(128 + i);
  return t;
}();

// The table of an 8-bit charset; null for ASCII and UTF-8.
const EightBitTable* eight_bit_table(Charset charset) {
  switch (charset) {
    case Charset::cp437:
      return &cp437_table;
    case Charset::latin1:
      return &latin1_table;
    case Charset::latin9:
      return &latin9_table;
    case Charset::koi8r:
      return &koi8r_table;
    case Charset::cp850:
      return &cp850_table;
    case Charset::ascii:
    case Charset::utf8:
      break;
  }
  return nullptr;
}

char low_stand_in(unsigned char ch) { return ch == 127 ? delete_stand_in : low_stand_ins[ch]; }

unsigned char eight_bit_byte(const EightBitTable& t, unsigned char ch) {
  if (ch >= 128) return t.upper[ch - 128];
  if (ch >= 0x20 && ch < 0x7F) return ch;
  for (const LowGlyph& g : t.low)
    if (g.pc != 0 && g.pc == ch) return g.byte;
  return static_cast<unsigned char>(low_stand_in(ch));
}

}  // namespace

void append_glyph(std::string& out, unsigned char ch, Charset charset) {
  if (charset == Charset::utf8) {
    append_utf8(out, cp437_glyph(ch));
  } else if (const EightBitTable* t = eight_bit_table(charset)) {
    out += static_cast<char>(eight_bit_byte(*t, ch));
  } else {
    out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
  }
}

int pc_character_of_byte(unsigned char byte, Charset charset) {
  if (byte < 128 || charset == Charset::ascii) return byte;
  const EightBitTable* t = eight_bit_table(charset);
  if (t == nullptr) return -1;  // UTF-8: no character is a single byte from 128 up
  // The stand-ins are ASCII, so only the charset's own bytes are found.
  for (int i = 0; i < 128; ++i)
    if (t->upper[i] == byte) return 128 + i;
  return -1;
}

}  // namespace console

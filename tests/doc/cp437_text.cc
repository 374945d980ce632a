/*
 * Turns bytes of code page 437 into UTF-8 glyphs and lays text out with them. grid_of_text_file
 * walks the lines and asks cp437_glyph for each cell's glyph, which comes from one of two tables
 * or, for ASCII, is the byte itself.
 */
#include "cp437_text.h"

#include <array>

#include "console/text/cp437.h"

namespace screen_pictures {

namespace {

// Glyphs of 0-31 and 128-255; 32-126 are ASCII and 127 is the house.
constexpr std::array<std::u32string_view, 32> low_glyphs = {
    U" ", U"☺", U"☻", U"♥", U"♦", U"♣", U"♠", U"•", U"◘", U"○", U"◙", U"♂", U"♀", U"♪", U"♫", U"☼",
    U"►", U"◄", U"↕", U"‼", U"¶", U"§", U"▬", U"↨", U"↑", U"↓", U"→", U"←", U"∟", U"↔", U"▲", U"▼",
};
constexpr std::u32string_view high_glyphs =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
// The index is the byte less 128, so 130 gives index 2, é; a glyph lost or added would shift those
// after it.
static_assert(high_glyphs.size() == 128);

std::string utf8(char32_t c) {
  std::string out;
  console::append_utf8(out, c);
  return out;
}

}  // namespace

std::string cp437_glyph(unsigned char ch) {
  // Must come before the table lookup, which has ♀ at 12.
  if (ch == '\f') return " ";
  if (ch < 32) return utf8(low_glyphs[ch][0]);
  if (ch < 127) return std::string(1, static_cast<char>(ch));
  if (ch == 127) return utf8(U'⌂');
  return utf8(high_glyphs[ch - 128u]);
}

TextGrid grid_of_text_file(std::string_view bytes, int columns, int rows) {
  TextGrid grid{columns, rows, std::vector<TextCell>(static_cast<std::size_t>(columns * rows)), std::nullopt};
  int y = 1;
  while (y <= rows && !bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    const std::string_view line = bytes.substr(0, end);
    for (std::size_t i = 0; i < line.size() && static_cast<int>(i) < columns; ++i)
      grid.at(static_cast<int>(i) + 1, y).glyph = cp437_glyph(static_cast<unsigned char>(line[i]));
    // Without this, npos + 2 would wrap to 1 and the last line would be drawn again, less its
    // first byte.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 2);
    ++y;
  }
  return grid;
}

}  // namespace screen_pictures

/*
 * Turns a PC screen model into the code points and ANSI colours a terminal should show, and
 * compares the two cell by cell up to the first difference. model_of builds such a model from a
 * description, and view_of presents a model through the Terminal interface, so screen_mismatch can
 * take either an emulated terminal or another model on its left side. PC characters pass through
 * the renderer's own append_glyph on the way, so the expected glyph follows the charset the
 * terminal was given.
 */
#include "tests/support/screen_match.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "console/text/charset.h"
#include "console/text/cp437.h"
#include "tests/support/charset_tables.h"

namespace render_check {
namespace {

bool blank_char(char32_t c) { return c == 0 || c == U' '; }
bool blank_cell(const console::Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }

// The ANSI palette index a PC colour is drawn in; light gray is the
// terminal's default, unless the screen is painted on black.
int ansi_colour(int pc, bool painted = false) {
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round: PC 12 is 8 +
  // ansi_of_pc[4] = 9.
  constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return pc == 7 && !painted ? -1 : (pc < 8 ? 0 : 8) + ansi_of_pc[pc & 7];
}

bool carries_colour(const console::Screen& s) {
  for (const auto& row : s.cells)
    for (const console::Cell& c : row)
      if (!blank_cell(c) && c.colour != 7 && c.colour != any_colour) return true;
  return false;
}

// What the terminal should show for a PC character, as a code point: the
// bytes the renderer sends for it, read as the terminal's charset reads them.
char32_t glyph_of(unsigned char ch, console::Charset charset) {
  std::string bytes;
  console::append_glyph(bytes, ch, charset);
  auto lead = static_cast<unsigned char>(bytes[0]);
  if (charset != console::Charset::utf8) {
    std::u32string_view upper = charset_check::upper_half(charset);
    return lead < 0x80 || upper.empty() ? lead : upper[lead - 0x80u];
  }
  // The lead byte tells how many bytes follow, and the shifted mask keeps its payload bits: E2 96
  // 88 has two more, so E2 & 0F = 2, and the result is U+2588.
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[static_cast<std::size_t>(k)]) & 0x3F);
  return c;
}

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The size check keeps a sequence cut off at the end of the text from being read past it.
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The PC character whose glyph is the code point, -1 for none.
int pc_character_of(char32_t glyph) {
  if (glyph == U' ') return ' ';
  // 0 and 255 are left out, as both count as blanks here; the lowest matching character wins.
  for (int ch = 1; ch < 255; ++ch)
    if (console::cp437_glyph(static_cast<unsigned char>(ch)) == glyph) return ch;
  return -1;
}

std::string dump(const Terminal& t) {
  std::string out;
  for (int y = 1; y <= t.rows; ++y) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", y);
    out += label;
    std::string row;
    for (int x = 1; x <= t.columns; ++x) {
      char32_t c = t.cell(x, y).ch;
      if (c >= 0x20 && c < 0x7F) row += static_cast<char>(c);
      else if (blank_char(c)) row += ' ';
      else console::append_utf8(row, c);
    }
    out += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
  }
  return out;
}

}  // namespace

std::string screen_mismatch(const Terminal& t, const console::Screen& s) {
  int rows = std::min(t.rows, console::screen_rows);
  int columns = std::min(t.columns, console::screen_columns);
  // A short terminal shows the rows that end at the cursor: with the cursor on row 25 and 10 rows,
  // top is 16; with it on row 5, top stays 1.
  int top = std::max(1, s.cursor_y - rows + 1);
  // The background under the screen, and whether it is the one expected.
  const int background = t.cell(1, 1).bg;
  const bool painted = background == 0;
  if (!t.model && background != -1 && (!painted || !t.colours))
    return "the screen is on background " + std::to_string(background) + "\n" + dump(t);
  if (!t.model && t.colours && !painted && carries_colour(s))
    return "a screen in colour on the terminal's own background\n" + dump(t);
  for (int y = 1; y <= t.rows; ++y)
    for (int x = 1; x <= t.columns; ++x) {
      ShownCell got = t.cell(x, y);
      bool inside = x <= columns && y <= rows;
      const console::Cell* want = inside ? &console::cell_at(s, x, y + top - 1) : nullptr;
      // A terminal's blank falls through to the blank_char test below, so its colour is not
      // compared.
      const bool drawn = want != nullptr && (t.model || !blank_cell(*want));
      const bool coloured = drawn && !(t.model && want->colour == any_colour);
      // Without colours a drawn cell must still report -1, the terminal's default.
      const int fg = !t.colours ? -1 : coloured ? ansi_colour(want->colour, painted) : -1;
      bool ok = drawn ? got.ch == glyph_of(want->ch, t.charset) && (!coloured || got.fg == fg) : blank_char(got.ch);
      const bool shells = t.given_back && (y > t.cursor_y || (y == t.cursor_y && x >= t.cursor_x));
      // Background is compared inside the screen's area only; cells beyond it just have to be
      // blank.
      if (!ok || (inside && got.bg != background && !(shells && got.bg == -1))) {
        char what[160];
        std::snprintf(what, sizeof what, "column %d row %d shows U+%04X in %d on %d, expected U+%04X in %d\n", x, y,
                      static_cast<unsigned>(got.ch), got.fg, got.bg,
                      want ? static_cast<unsigned>(glyph_of(want->ch, t.charset)) : 0x20u,
                      fg);
        return what + dump(t);
      }
    }
  // A cursor beyond a narrow terminal's right edge is expected in its last column.
  int cx = std::min(s.cursor_x, columns);
  int cy = s.cursor_y - top + 1;
  if (t.cursor_x != cx || t.cursor_y != cy)
    return "cursor at " + std::to_string(t.cursor_x) + "," + std::to_string(t.cursor_y) + ", expected " +
           std::to_string(cx) + "," + std::to_string(cy) + "\n" + dump(t);
  return "";
}

console::Screen model_of(const menu_screens::Screen& want, PieceText text) {
  console::Screen s;
  for (auto& row : s.cells)
    for (console::Cell& c : row) c = {' ', any_colour};
  for (const menu_screens::Row& row : want.rows) {
    if (row.y < 1 || row.y > console::screen_rows) continue;
    int x = row.x;
    for (const menu_screens::Piece& piece : row.pieces)
      for (char32_t glyph : text == PieceText::pc ? std::u32string(piece.text.begin(), piece.text.end())
                                                   : decode_utf8(piece.text)) {
        // A byte above 0x7F may have been sign-extended on its way into char32_t; the cast to
        // unsigned char restores it, 0xFFFFFFDB to 0xDB.
        const int ch = text == PieceText::pc ? static_cast<int>(static_cast<unsigned char>(glyph)) : pc_character_of(glyph);
        if (ch < 0) throw std::invalid_argument("no PC character shows as code point " + std::to_string(glyph));
        if (x >= 1 && x <= console::screen_columns)
          s.cells[row.y - 1][x - 1] = {static_cast<unsigned char>(ch), static_cast<unsigned char>(piece.colour)};
        // Columns advance for clipped characters too, so a piece starting left of column 1 keeps
        // its visible part in place.
        ++x;
      }
  }
  s.cursor_x = want.cursor.x;
  s.cursor_y = want.cursor.y;
  return s;
}

std::string trimmed_row(const console::Screen& s, int y, int x) {
  std::string text;
  for (; x <= console::screen_columns; ++x) text += static_cast<char>(console::cell_at(s, x, y).ch);
  // On a row of spaces find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The cell function holds a reference to s, so the screen must outlive the returned Terminal.
Terminal view_of(const console::Screen& s) {
  return {console::screen_columns, console::screen_rows, console::Charset::utf8,
          [&s](int x, int y) {
            const console::Cell& c = console::cell_at(s, x, y);
            return ShownCell{glyph_of(c.ch, console::Charset::utf8), ansi_colour(c.colour), -1};
          },
          s.cursor_x, s.cursor_y, true};
}

}  // namespace render_check

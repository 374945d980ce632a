#include "tests/support/screen_match.h"

#include <algorithm>
#include <cstdio>

#include "console/charset.h"
#include "tests/support/charset_tables.h"

namespace render_check {
namespace {

bool blank_char(char32_t c) { return c == 0 || c == U' ' || c == 0xA0; }
bool blank_cell(const console::Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }

// The ANSI palette index a PC colour is drawn in; light gray is the
// terminal's default.
int ansi_colour(int pc) {
  constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return pc == 7 ? -1 : (pc < 8 ? 0 : 8) + ansi_of_pc[pc & 7];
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
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[static_cast<std::size_t>(k)]) & 0x3F);
  return c;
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
      row += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : blank_char(c) ? ' ' : '#';
    }
    out += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
  }
  return out;
}

}  // namespace

std::string screen_mismatch(const Terminal& t, const console::Screen& s) {
  int rows = std::min(t.rows, console::screen_rows);
  int columns = std::min(t.columns, console::screen_columns);
  int top = std::max(1, s.cursor_y - rows + 1);
  for (int y = 1; y <= t.rows; ++y)
    for (int x = 1; x <= t.columns; ++x) {
      ShownCell got = t.cell(x, y);
      bool inside = x <= columns && y <= rows;
      const console::Cell* want = inside ? &console::cell_at(s, x, y + top - 1) : nullptr;
      bool ok = want == nullptr || blank_cell(*want)
                    ? blank_char(got.ch)
                    : got.ch == glyph_of(want->ch, t.charset) && got.fg == ansi_colour(want->colour);
      if (!ok || got.bg != -1) {
        char what[160];
        std::snprintf(what, sizeof what, "column %d row %d shows U+%04X in %d on %d, expected U+%04X in %d\n", x, y,
                      static_cast<unsigned>(got.ch), got.fg, got.bg,
                      want ? static_cast<unsigned>(glyph_of(want->ch, t.charset)) : 0x20u,
                      want && !blank_cell(*want) ? ansi_colour(want->colour) : -1);
        return what + dump(t);
      }
    }
  int cx = std::min(s.cursor_x, columns);
  int cy = s.cursor_y - top + 1;
  if (t.cursor_x != cx || t.cursor_y != cy)
    return "cursor at " + std::to_string(t.cursor_x) + "," + std::to_string(t.cursor_y) + ", expected " +
           std::to_string(cx) + "," + std::to_string(cy) + "\n" + dump(t);
  return "";
}

}  // namespace render_check

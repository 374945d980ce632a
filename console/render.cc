#include "console/render.h"

#include <algorithm>

#include "console/cp437.h"

namespace console {

namespace {

// ANSI colour index of each of the PC's eight base colours (the PC counts
// blue as 1 and red as 4, ANSI the other way round).
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Light gray is the PC's normal text colour, so it is shown in the
// terminal's own normal colour.
constexpr int normal_colour = 7;

void append_number(std::string& out, int n) { out += std::to_string(n); }

void append_colour(std::string& out, int colour) {
  out += "\x1b[";
  if (colour == normal_colour)
    out += "39";
  else
    append_number(out, (colour < 8 ? 30 : 90) + ansi_of_pc[colour & 7]);
  out += 'm';
}

void append_move(std::string& out, int x, int y) {
  out += "\x1b[";
  append_number(out, y);
  out += ';';
  append_number(out, x);
  out += 'H';
}

bool is_blank(const Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }

// Blanks look alike in every colour, as the background is never set.
bool looks_same(const Cell& a, const Cell& b) { return a == b || (is_blank(a) && is_blank(b)); }

void start_afresh(TerminalView& v, std::string& out) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  v.shown.colour = normal_colour;
  screen_clear(v.shown);
  v.colour = normal_colour;
  v.cursor_x = 1;
  v.cursor_y = 1;
  v.valid = true;
}

void draw_cell(TerminalView& v, int x, int y, const Cell& c, std::string& out) {
  if (v.cursor_x != x || v.cursor_y != y) append_move(out, x, y);
  if (!is_blank(c) && v.colour != c.colour) {
    append_colour(out, c.colour);
    v.colour = c.colour;
  }
  append_glyph(out, c.ch, v.utf8);
  v.shown.cells[y - 1][x - 1] = c;
  // At the terminal's last column the cursor position is uncertain (pending
  // wrap), so the next cell is placed explicitly.
  v.cursor_x = x < v.columns ? x + 1 : 0;
  v.cursor_y = x < v.columns ? y : 0;
}

// The screen row that the terminal's first row shows.
int window_top(const TerminalView& v, const Screen& s) {
  return std::max(1, s.cursor_y - std::min(v.rows, screen_rows) + 1);
}

}  // namespace

void append_glyph(std::string& out, unsigned char ch, bool utf8) {
  if (utf8)
    append_utf8(out, cp437_glyph(ch));
  else
    out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
}

void render_frame(TerminalView& v, const Screen& s, std::string& out) {
  if (!v.valid) start_afresh(v, out);
  int rows = std::min(v.rows, screen_rows);
  int columns = std::min(v.columns, screen_columns);
  // Terminal row y shows screen row y + top - 1; v.shown holds the
  // terminal's rows.
  int top = window_top(v, s);
  for (int y = 1; y <= rows; ++y)
    for (int x = 1; x <= columns; ++x) {
      const Cell& c = cell_at(s, x, y + top - 1);
      if (!looks_same(c, cell_at(v.shown, x, y))) draw_cell(v, x, y, c, out);
    }
  int cx = std::min(s.cursor_x, columns);
  int cy = s.cursor_y - top + 1;
  if (v.cursor_x != cx || v.cursor_y != cy) {
    append_move(out, cx, cy);
    v.cursor_x = cx;
    v.cursor_y = cy;
  }
  v.shown.cursor_x = s.cursor_x;
  v.shown.cursor_y = s.cursor_y;
}

void render_goodbye(const TerminalView& v, std::string& out) {
  out += "\x1b[0m\x1b[?25h";
  if (v.shown.cursor_x > 1) out += "\r\n";
}

}  // namespace console

/*
 * Edits the screen model in memory: text goes in at the cursor, which line ends, wrapping and
 * rubbing out then move. Cells are indexed from the cursor without a check, so each operation must
 * leave it within 80 by 25.
 */
#include "console/drawing/screen.h"

#include <algorithm>

namespace console {

bool operator==(const Cell& a, const Cell& b) { return a.ch == b.ch && a.colour == b.colour; }

void screen_clear(Screen& s) {
  for (auto& row : s.cells)
    for (auto& c : row) c = Cell{' ', s.colour};
  s.cursor_x = 1;
  s.cursor_y = 1;
}

// With the cursor on row 20, a window of 10 rows starts at 20 - 10 + 1 = 11 and shows rows 11 to
// 20.
int window_top(const Screen& s, int rows) { return std::max(1, s.cursor_y - std::min(rows, screen_rows) + 1); }

void screen_goto(Screen& s, int x, int y) {
  if (x < 1 || x > screen_columns || y < 1 || y > screen_rows) return;
  s.cursor_x = x;
  s.cursor_y = y;
}

namespace {

void scroll_up(Screen& s) {
  for (int y = 0; y + 1 < screen_rows; ++y) std::copy(std::begin(s.cells[y + 1]), std::end(s.cells[y + 1]), s.cells[y]);
  for (auto& c : s.cells[screen_rows - 1]) c = Cell{' ', s.colour};
}

}  // namespace

void screen_line_end(Screen& s) {
  s.cursor_x = 1;
  if (s.cursor_y == screen_rows)
    scroll_up(s);
  else
    ++s.cursor_y;
}

void screen_put(Screen& s, std::string_view text) {
  for (char ch : text) {
    s.cells[s.cursor_y - 1][s.cursor_x - 1] = Cell{static_cast<unsigned char>(ch), s.colour};
    // The wrap comes at once, so a character put at column 80 of row 25 already scrolls the
    // screen.
    if (s.cursor_x == screen_columns)
      screen_line_end(s);
    else
      ++s.cursor_x;
  }
}

void screen_rub_out(Screen& s) {
  if (s.cursor_x > 1) {
    --s.cursor_x;
  } else if (s.cursor_y > 1) {
    --s.cursor_y;
    s.cursor_x = screen_columns;
  } else {
    return;
  }
  s.cells[s.cursor_y - 1][s.cursor_x - 1] = Cell{' ', s.colour};
}

}  // namespace console

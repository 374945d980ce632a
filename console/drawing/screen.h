// The 80x25 PC text screen model: a character and a colour per cell, the
// cursor and the current colour. Pure data and operations, no terminal.
#pragma once

#include <string_view>

#include "console/drawing/pc_colours.h"

namespace console {

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

struct Cell {
  unsigned char ch = ' ';
  unsigned char colour = normal_colour;
};

bool operator==(const Cell& a, const Cell& b);

struct Screen {
  Cell cells[screen_rows][screen_columns];
  int cursor_x = 1;  // 1 to 80
  int cursor_y = 1;  // 1 to 25
  unsigned char colour = normal_colour;
};

// Blanks every cell in the current colour; cursor to 1,1.
void screen_clear(Screen& s);
// Moves the cursor; positions off the screen are ignored.
void screen_goto(Screen& s, int x, int y);
// Puts characters at the cursor, wrapping after column 80 and scrolling after
// row 25. Every byte is a character cell, control codes included.
void screen_put(Screen& s, std::string_view text);
// Cursor to column 1 of the next row, scrolling after row 25.
void screen_line_end(Screen& s);
// Moves the cursor back one cell (to column 80 of the row above from column
// 1) and blanks that cell; nothing at 1,1.
void screen_rub_out(Screen& s);

// The screen row (1-based) shown first by a window of `rows` rows: the whole
// screen when it fits, otherwise the topmost window that holds the cursor's
// row, so the row being answered is always in sight.
int window_top(const Screen& s, int rows);

// Cell (x, y), both 1-based.
inline const Cell& cell_at(const Screen& s, int x, int y) { return s.cells[y - 1][x - 1]; }

}  // namespace console

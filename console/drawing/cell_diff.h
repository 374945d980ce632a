// Brings a console of character cells (the Windows console) up to date with
// the screen model: for each row of its window, the span from the first to
// the last cell that changed, the cells to write there, and where the cursor
// goes. Pure; the platform layer does the writing.
#pragma once

#include <cstdint>
#include <vector>

#include "console/drawing/screen.h"

namespace console {

// A cell as the console stores it: the glyph as UTF-16 and the attribute
// word, whose low four bits are the foreground in the PC's own colour
// numbers and the next four the background (black).
struct ConsoleCell {
  char16_t glyph = u' ';
  std::uint16_t attributes = normal_colour;
  bool operator==(const ConsoleCell&) const = default;
};

// The console cell of a screen cell: its code page 437 glyph in its colour.
ConsoleCell console_cell(const Cell& c);

// What the console's window shows, as far as the program knows.
struct CellView {
  Cell shown[screen_rows][screen_columns];  // the window's rows
  bool valid = false;                       // false: every cell is written anew
  int columns = screen_columns;             // the window's size; cells beyond it are not written
  int rows = screen_rows;
};

// Columns first to last (inclusive) of window row `row`, all 0-based, and
// the cells to write there.
struct CellSpan {
  int row = 0;
  int first = 0;
  int last = 0;
  std::vector<ConsoleCell> cells;
};

struct CellFrame {
  std::vector<CellSpan> spans;  // top to bottom
  int top = 1;                  // the screen row (1-based) the window's first row shows
  int cursor_x = 0;             // the cursor in the window, 0-based
  int cursor_y = 0;
};

// What makes the window show s, and records it in v. A window of fewer than
// 25 rows shows the rows that a terminal of that size shows (window_top).
CellFrame diff_cells(CellView& v, const Screen& s);

}  // namespace console

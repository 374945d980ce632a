/*
 * Compares the wanted screen with the record of what the window shows, row by row, and updates
 * that record as it collects the spans. The caller must therefore write every returned span, or
 * later diffs start from a wrong picture.
 */
#include "console/drawing/cell_diff.h"

#include <algorithm>
#include <utility>

#include "console/text/cp437.h"

namespace console {

ConsoleCell console_cell(const Cell& c) {
  // Every glyph of code page 437 lies in the Basic Multilingual Plane: one
  // UTF-16 unit each.
  return ConsoleCell{static_cast<char16_t>(cp437_glyph(c.ch)), static_cast<std::uint16_t>(c.colour & 0x0F)};
}

CellFrame diff_cells(CellView& v, const Screen& s) {
  CellFrame frame;
  frame.top = window_top(s, v.rows);
  const int columns = std::clamp(v.columns, 0, screen_columns);
  const int rows = std::clamp(v.rows, 0, screen_rows);
  for (int y = 0; y < rows; ++y) {
    const Cell* wanted = s.cells[frame.top - 1 + y];
    Cell* shown = v.shown[y];
    int first = 0;
    int last = columns - 1;
    if (v.valid) {
      while (first < columns && wanted[first] == shown[first]) ++first;
      // An unchanged row must leave here: the backward scan below stops only at a cell that
      // differs.
      if (first == columns) continue;
      while (wanted[last] == shown[last]) --last;
    }
    // Reached with last = -1 when a window without columns is drawn anew.
    if (last < first) continue;
    CellSpan span{y, first, last, {}};
    span.cells.reserve(static_cast<std::size_t>(last - first) + 1);
    for (int x = first; x <= last; ++x) {
      span.cells.push_back(console_cell(wanted[x]));
      shown[x] = wanted[x];
    }
    frame.spans.push_back(std::move(span));
  }
  v.valid = true;
  // From 1-based to 0-based, held inside the window: column 80 in a window of 40 gives 39.
  frame.cursor_x = std::min(s.cursor_x, std::max(columns, 1)) - 1;
  frame.cursor_y = s.cursor_y - frame.top;
  return frame;
}

}  // namespace console

/*
 * Checks what diff_cells reports for a window that may already show something: the changed cells
 * of each row, the screen row at the window's top and the cursor's place. A table row is turned
 * into screens by screen_with; an optional first diff_cells call gives the CellView its earlier
 * contents, and the next call's frame is compared with the row. The view keeps what was last
 * written, so the order of these calls is part of what is tested. A second table checks
 * console_cell, which the span check uses to work out the cells it expects.
 */
#include "console/drawing/cell_diff.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

namespace console {
namespace {

// Text put on a blank screen at column x, row y, in a colour.
struct Put {
  int x;
  int y;
  std::string_view text;
  unsigned char colour = 7;
};

// The colour is set before each put because the put text takes it from the screen. The cursor is
// placed last, since the puts move it, and the colour goes back to 7 so that a case's colours stay
// with its text alone.
Screen screen_with(const std::vector<Put>& puts, int cursor_x, int cursor_y) {
  Screen s;
  for (const Put& p : puts) {
    s.colour = p.colour;
    screen_goto(s, p.x, p.y);
    screen_put(s, p.text);
  }
  s.colour = 7;
  screen_goto(s, cursor_x, cursor_y);
  return s;
}

// A run of changed cells: row and columns count from 0 in the window, and last is included. "Hi"
// at column 3, row 2 that becomes "Ho" differs only in column 4, which is {1, 3, 3}. The cells
// themselves are left out here and compared apart from the positions.
struct Span {
  int row, first, last;
  bool operator==(const Span&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Span& s) {
  return os << "{row " << s.row << ", " << s.first << ".." << s.last << "}";
}

struct Case {
  const char* what;
  int columns, rows;
  int before_row;               // the window shows `before` with the cursor on this row (0: nothing known)
  std::vector<Put> before;
  std::vector<Put> after;
  int cursor_x, cursor_y;       // the model's, 1-based
  std::vector<Span> spans;      // written for `after`
  // The screen row, from 1, that the window's first row shows. With 24 rows and the cursor on row
  // 25 it is 25 - 24 + 1 = 2, and the cursor's window row is 25 - 2 = 23.
  int top;
  int window_x, window_y;       // the cursor in the window, 0-based
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.what; }

// The spans expected when nothing is known of the window. The case of 132 by 50 asks for 80 by 25,
// as the screen ends before the window does.
std::vector<Span> every_row(int columns, int rows) {
  std::vector<Span> out;
  for (int y = 0; y < rows; ++y) out.push_back({y, 0, columns - 1});
  return out;
}

// In the case of the moved window, top goes from 1 to 2. Window row 0 showed "one" and now gets
// "two", which differs in columns 0 to 2; row 1 goes from "two" to "three", where the t stays and
// columns 1 to 4 change; the ":" of screen row 25 lands in row 23.
const Case cases[] = {
    {"first frame: every cell of the window", 80, 25, 0, {}, {{3, 2, "Hi"}}, 5, 2, every_row(80, 25), 1, 4, 1},
    {"nothing changed: nothing written", 80, 25, 1, {{3, 2, "Hi"}}, {{3, 2, "Hi"}}, 1, 1, {}, 1, 0, 0},
    {"one cell", 80, 25, 1, {{3, 2, "Hi"}}, {{3, 2, "Ho"}}, 1, 1, {{1, 3, 3}}, 1, 0, 0},
    {"first to last change, the same cells between included", 80, 25, 1, {{1, 5, "abcdef"}},
     {{1, 5, "Xbcdeg"}}, 1, 1, {{4, 0, 5}}, 1, 0, 0},
    {"a colour change alone", 80, 25, 1, {{10, 1, "menu", 7}}, {{10, 1, "menu", 14}}, 1, 1, {{0, 9, 12}}, 1, 0, 0},
    {"rows changed apart, top to bottom", 80, 25, 1, {{1, 3, "a"}, {1, 20, "b"}}, {{80, 3, "c"}, {2, 25, "d"}},
     1, 1, {{2, 0, 79}, {19, 0, 0}, {24, 1, 1}}, 1, 0, 0},
    {"cursor in the last column and row", 80, 25, 1, {}, {}, 80, 25, {}, 1, 79, 24},
    {"24 rows, cursor on row 25: rows 2 to 25", 80, 24, 0, {}, {{1, 25, "?"}}, 2, 25, every_row(80, 24), 2, 1,
     23},
    {"24 rows, cursor on row 24: rows 1 to 24", 80, 24, 0, {}, {}, 1, 24, every_row(80, 24), 1, 0, 23},
    {"10 rows, cursor on row 12: rows 3 to 12", 80, 10, 0, {}, {}, 7, 12, every_row(80, 10), 3, 6, 9},
    {"the window moved down a row: each row's changes against what it showed", 80, 24, 1,
     {{1, 1, "one"}, {1, 2, "two"}}, {{1, 2, "two"}, {1, 3, "three"}, {1, 25, ":"}}, 2, 25,
     {{0, 0, 2}, {1, 1, 4}, {23, 0, 0}}, 2, 1, 23},
    {"40 columns: cells beyond are not written, the cursor stays in the window", 40, 25, 0, {},
     {{30, 1, "0123456789012345"}}, 60, 1, every_row(40, 25), 1, 39, 0},
    {"a window larger than the screen: only the screen's cells", 132, 50, 0, {}, {}, 1, 1, every_row(80, 25), 1,
     0, 0},
    {"a window of no columns: nothing written, the cursor at its start", 0, 25, 0, {}, {{1, 1, "x"}}, 5, 1, {}, 1,
     0, 0},
};

class CellDiff : public testing::TestWithParam<Case> {};

TEST_P(CellDiff, WritesTheChangedSpansAndPlacesTheCursor) {
  const Case& c = GetParam();
  // With before_row 0 the view reaches the checked call knowing only its size, which is why those
  // cases expect every visible cell.
  CellView v;
  v.columns = c.columns;
  v.rows = c.rows;
  // What the window shows: the `before` screen, drawn by a first frame.
  if (c.before_row > 0) diff_cells(v, screen_with(c.before, 1, c.before_row));
  Screen s = screen_with(c.after, c.cursor_x, c.cursor_y);
  CellFrame frame = diff_cells(v, s);

  std::vector<Span> spans;
  for (const CellSpan& span : frame.spans) {
    spans.push_back({span.row, span.first, span.last});
    std::vector<ConsoleCell> cells;
    // Window positions count from 0 and screen positions from 1: column x is x + 1, and row 1
    // under a top of 2 is screen row 3.
    for (int x = span.first; x <= span.last; ++x) cells.push_back(console_cell(cell_at(s, x + 1, span.row + frame.top)));
    EXPECT_EQ(span.cells, cells) << "row " << span.row;
  }
  EXPECT_EQ(spans, c.spans);
  EXPECT_EQ(frame.top, c.top);
  EXPECT_EQ(frame.cursor_x, c.window_x);
  EXPECT_EQ(frame.cursor_y, c.window_y);
  // The view now holds what was written: the same screen again writes nothing.
  EXPECT_TRUE(diff_cells(v, s).spans.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CellDiff, testing::ValuesIn(cases));

struct CellCase {
  Cell cell;
  ConsoleCell console;
};

// The glyph from the code page 437 table; the attribute word is the PC's
// colour number, the background black.
const CellCase cell_cases[] = {
    {{' ', 7}, {u' ', 7}},
    {{'A', 14}, {u'A', 14}},
    {{'~', 15}, {u'~', 15}},
    {{'x', 0}, {u'x', 0}},
    {{0x01, 12}, {u'\u263A', 12}},
    {{0xC9, 9}, {u'\u2554', 9}},
    {{0xB0, 1}, {u'\u2591', 1}},
    {{0x82, 3}, {u'\u00E9', 3}},
    {{0x00, 7}, {u' ', 7}},
    {{0xFF, 7}, {u'\u00A0', 7}},
};

TEST(ConsoleCell, GlyphAndColour) {
  for (const CellCase& c : cell_cases) {
    ConsoleCell got = console_cell(c.cell);
    // The braces turn the character into a number for the message, as 0x00 or 0x01 could not be
    // read there.
    EXPECT_EQ(got.glyph, c.console.glyph) << "character " << int{c.cell.ch};
    EXPECT_EQ(got.attributes, c.console.attributes) << "character " << int{c.cell.ch};
  }
}

}  // namespace
}  // namespace console

/*
 * Checks how text and the cursor move over an 80 by 25 screen whose columns and rows count from 1.
 * Each test drives a Screen of its own through the screen functions, then reads back cells,
 * trimmed rows or the cursor. No state passes between tests.
 */
#include "console/drawing/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_match.h"

namespace console {
namespace {

std::string row(const Screen& s, int y) { return render_check::trimmed_row(s, y); }

TEST(Screen, WrapsAfterColumn80AndScrollsAfterRow25) {
  Screen s;
  screen_clear(s);
  screen_goto(s, 79, 1);
  screen_put(s, "abc");
  // "a" and "b" fill columns 79 and 80, indexes 78 and 79 of the row; "c" wraps.
  EXPECT_EQ(row(s, 1).substr(78), "ab");
  EXPECT_EQ(row(s, 2), "c");
  EXPECT_EQ(s.cursor_x, 2);

  screen_goto(s, 1, 25);
  screen_put(s, "last");
  screen_line_end(s);  // scrolls: row 25 moves to row 24
  EXPECT_EQ(row(s, 24), "last");
  EXPECT_EQ(row(s, 25), "");
  EXPECT_EQ(row(s, 1), "c");
  EXPECT_EQ(s.cursor_x, 1);
  EXPECT_EQ(s.cursor_y, 25);
}

TEST(Screen, TheLastCellScrollsAtOnce) {
  Screen s;
  screen_clear(s);
  screen_goto(s, 80, 25);
  screen_put(s, "x");
  // The scroll doesn't wait for another character, so x is already in row 24.
  EXPECT_EQ(cell_at(s, 80, 24).ch, 'x');
  EXPECT_EQ(s.cursor_x, 1);
  EXPECT_EQ(s.cursor_y, 25);
}

TEST(Screen, ClearUsesTheCurrentColourAndControlBytesAreCells) {
  Screen s;
  s.colour = 11;
  screen_clear(s);
  EXPECT_EQ(cell_at(s, 40, 12).colour, 11);
  // The length 4 keeps the final NUL, where a plain literal would end.
  screen_put(s, std::string("\x1b\r\n\0", 4));
  EXPECT_EQ(cell_at(s, 1, 1).ch, 27);
  EXPECT_EQ(cell_at(s, 2, 1).ch, 13);
  EXPECT_EQ(cell_at(s, 4, 1).ch, 0);
  EXPECT_EQ(s.cursor_x, 5);
}

TEST(Screen, RubOutStepsBackOverARowBoundary) {
  Screen s;
  screen_clear(s);
  screen_goto(s, 80, 3);
  screen_put(s, "z");  // wraps to 1,4
  screen_rub_out(s);
  EXPECT_EQ(s.cursor_x, 80);
  EXPECT_EQ(s.cursor_y, 3);
  EXPECT_EQ(cell_at(s, 80, 3).ch, ' ');
  screen_goto(s, 1, 1);
  screen_rub_out(s);
  EXPECT_EQ(s.cursor_x, 1);
  EXPECT_EQ(s.cursor_y, 1);
}

TEST(Screen, GotoOffTheScreenIsIgnored) {
  Screen s;
  screen_goto(s, 10, 5);
  // A bad position is dropped whole, not clamped: 81,1 leaves row 5 as well.
  screen_goto(s, 81, 1);
  screen_goto(s, 1, 26);
  screen_goto(s, 0, 3);
  EXPECT_EQ(s.cursor_x, 10);
  EXPECT_EQ(s.cursor_y, 5);
}

}  // namespace
}  // namespace console

#include "console/drawing/render.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

Screen blank_screen() {
  Screen s;
  screen_clear(s);
  return s;
}

std::string frame(TerminalView& v, const Screen& s) {
  std::string out;
  render_frame(v, s, out);
  return out;
}

TEST(Render, TheSameScreenAgainSendsNothing) {
  TerminalView v;
  Screen s = blank_screen();
  s.colour = 11;
  screen_put(s, "Skarnvel Configuration");
  EXPECT_FALSE(frame(v, s).empty());
  EXPECT_EQ(frame(v, s), "");
  // Clearing and drawing the same content again still sends nothing.
  screen_clear(s);
  screen_put(s, "Skarnvel Configuration");
  EXPECT_EQ(frame(v, s), "");
}

TEST(Render, OnlyChangedCellsAreSentEachByItsCheapestMove) {
  TerminalView v;
  Screen s = blank_screen();
  screen_put(s, "abcdef");
  frame(v, s);
  screen_goto(s, 3, 1);
  screen_put(s, "XY");
  screen_goto(s, 10, 5);
  // From column 7 back to column 3: a carriage return and "ab" written
  // again (3 bytes) beat four backspaces or ESC [ 4 D (4 bytes each).
  EXPECT_EQ(frame(v, s), "\rabXY\x1b[5;10H");
}

TEST(Render, ControlBytesBecomeGlyphs) {
  TerminalView v;
  Screen s = blank_screen();
  screen_put(s, std::string("\x1b\x07\x01\x7f\xdb", 5));
  std::string out = frame(v, s);
  std::string cells = out.substr(std::string("\x1b[m\x1b[H\x1b[2J").size());
  EXPECT_EQ(cells.substr(0, cells.find("\x1b[")), "\u2190\u2022\u263a\u2302\u2588");
  EXPECT_EQ(out.find('\x07'), std::string::npos);
}

TEST(Render, WithoutUtf8OnlyPrintableAsciiIsSent) {
  TerminalView v;
  v.charset = Charset::ascii;
  Screen s = blank_screen();
  screen_put(s, std::string("a\x1b\xdb", 3));
  std::string out = frame(v, s);
  EXPECT_NE(out.find("a??"), std::string::npos);
  for (char c : out.substr(out.find("a??")))
    EXPECT_TRUE(c == '\x1b' || (c >= 0x20 && c < 0x7f)) << int(c);
}

TEST(Render, ANarrowTerminalGetsTheColumnsThatFit) {
  TerminalView v;
  v.columns = 10;
  Screen s = blank_screen();
  screen_goto(s, 1, 2);
  screen_put(s, "0123456789ABCDEF");
  std::string out = frame(v, s);
  EXPECT_NE(out.find("0123456789"), std::string::npos);
  EXPECT_EQ(out.find('A'), std::string::npos);
  // The cursor stays in the last column (the terminal's own may wait to
  // wrap there, so it is placed again: CR and nine columns on).
  EXPECT_EQ(out.substr(out.size() - 5), "\r\x1b[9C");
  EXPECT_EQ(v.cursor_x, 10);
  EXPECT_EQ(v.cursor_y, 2);
}

// A terminal of fewer rows shows the topmost window that holds the cursor's
// row: the rows above the window are left out, and the window goes back up
// as soon as the cursor does.
TEST(Render, AShortTerminalShowsTheWindowThatHoldsTheCursorRow) {
  TerminalView v;
  v.rows = 24;
  Screen s = blank_screen();
  screen_put(s, "title");
  screen_goto(s, 1, 25);
  screen_put(s, "prompt");
  std::string out = frame(v, s);
  EXPECT_EQ(out.find("title"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[24Hprompt"), std::string::npos) << out;  // screen row 25 on terminal row 24
  EXPECT_EQ(v.cursor_y, 24);

  screen_goto(s, 1, 10);
  out = frame(v, s);
  // Row 24 of the screen, blank, replaces "prompt": erased with the rest.
  EXPECT_EQ(out, "\x1b[Htitle\x1b[J\x1b[10H");
  EXPECT_EQ(v.cursor_y, 10);
}

TEST(Render, AnInvalidViewIsDrawnAgainWhole) {
  TerminalView v;
  Screen s = blank_screen();
  screen_put(s, "menu");
  frame(v, s);
  v.valid = false;
  std::string out = frame(v, s);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("menu"), std::string::npos);
}

// The cost model: from a cursor to a target, the shortest byte string.
// Row 3 shows "abcdefgh" and row 5 two shade blocks, all in colour 11.
TEST(Render, TheCheapestMoveIsChosen) {
  struct MoveCase {
    const char* what;
    int from_x, from_y;  // 0: not known (from_x 0 alone: past the last column)
    int colour;          // the terminal's current colour
    Charset charset;
    int to_x, to_y;
    const char* move;
  };
  const MoveCase cases[] = {
      {"already there", 10, 3, 11, Charset::utf8, 10, 3, ""},
      {"unknown, to the corner", 0, 0, 11, Charset::utf8, 1, 1, "\x1b[H"},
      {"unknown, to column 1", 0, 0, 11, Charset::utf8, 1, 5, "\x1b[5H"},
      {"unknown, anywhere", 0, 0, 11, Charset::utf8, 7, 3, "\x1b[3;7H"},
      {"to the row's start", 10, 3, 11, Charset::utf8, 1, 3, "\r"},
      {"two blanks on", 10, 3, 11, Charset::utf8, 12, 3, "  "},
      {"ten blanks on", 10, 3, 11, Charset::utf8, 20, 3, "\x1b[10C"},
      {"one back", 10, 3, 11, Charset::utf8, 9, 3, "\b"},
      {"five back", 10, 3, 11, Charset::utf8, 5, 3, "\x1b[5D"},
      {"next row's start", 10, 3, 11, Charset::utf8, 1, 4, "\r\n"},
      {"one down", 10, 3, 11, Charset::utf8, 10, 4, "\x1b[B"},
      {"one up", 10, 3, 11, Charset::utf8, 10, 2, "\x1b[A"},
      {"far down and back", 10, 3, 11, Charset::utf8, 3, 6, "\x1b[6;3H"},
      {"three up", 10, 5, 11, Charset::utf8, 10, 2, "\x1b[3A"},
      {"two down to column 1: CR LF twice no shorter", 10, 3, 11, Charset::utf8, 1, 5, "\x1b[5H"},
      {"far off, to the corner", 70, 20, 11, Charset::utf8, 1, 1, "\x1b[H"},
      {"up a row and over text in its colour", 1, 4, 11, Charset::utf8, 3, 3, "\x1b[Aab"},
      {"over text in its colour", 1, 3, 11, Charset::utf8, 4, 3, "abc"},
      {"over text in another colour", 1, 3, 15, Charset::utf8, 4, 3, "\x1b[3C"},
      {"three back", 7, 3, 11, Charset::utf8, 4, 3, "\b\b\b"},
      {"far back, near the row's start", 10, 3, 11, Charset::utf8, 3, 3, "\rab"},
      {"past the last column, to the next row", 0, 3, 11, Charset::utf8, 1, 4, "\r\n"},
      {"past the last column, along the row", 0, 3, 11, Charset::utf8, 5, 3, "\r\x1b[4C"},
      {"over glyphs of three bytes", 1, 5, 11, Charset::utf8, 3, 5, "\x1b[2C"},
      {"over the same cells as ASCII", 1, 5, 11, Charset::ascii, 3, 5, "??"},
  };
  for (const MoveCase& c : cases) {
    TerminalView v;
    v.valid = true;
    screen_clear(v.shown);
    v.shown.colour = 11;
    screen_goto(v.shown, 1, 3);
    screen_put(v.shown, "abcdefgh");
    screen_goto(v.shown, 1, 5);
    screen_put(v.shown, "\xb0\xb0");
    v.cursor_x = c.from_x;
    v.cursor_y = c.from_y;
    v.colour = c.colour;
    v.charset = c.charset;
    std::string move = cheapest_move(v, c.to_x, c.to_y);
    EXPECT_EQ(move, c.move) << c.what;
    EXPECT_EQ(move.size(), std::string(c.move).size()) << c.what;
  }
}

// Cleared text is erased, not overwritten with blanks: the rest of a row
// with ESC [ K, the rest of the screen with ESC [ J; a single stray cell
// is cheaper as a blank.
TEST(Render, BlankTailsAreErased) {
  TerminalView v;
  Screen s = blank_screen();
  screen_put(s, "Path of Files > C:\\GAME\\FILES");
  screen_goto(s, 1, 2);
  screen_put(s, "x");
  screen_goto(s, 1, 5);
  screen_put(s, "below");
  screen_goto(s, 1, 7);
  screen_put(s, "further below");
  frame(v, s);

  Screen t = blank_screen();
  screen_put(t, "Path of Files > C:");
  screen_goto(t, 1, 2);
  screen_put(t, "x");
  screen_goto(t, 1, 3);
  // The erase of the screen's rest starts after the "x", reached by
  // writing it again (3 bytes) rather than ESC [ 2 ; 2 H (6).
  EXPECT_EQ(frame(v, t), "\x1b[1;19H\x1b[K\r\nx\x1b[J\r\n");

  screen_goto(t, 1, 2);
  screen_put(t, " ");
  EXPECT_EQ(frame(v, t), "\x1b[A ");
}

// A terminal whose erases fill with its own background: a screen in colour
// is blanked cell by cell on black, first whole, then where text goes.
TEST(Render, WithoutABackgroundEraseBlanksAreWritten) {
  TerminalView v;
  v.erase_in_background = false;
  Screen s = blank_screen();
  s.colour = 11;
  screen_put(s, "Path of Files > C:\\GAME");
  std::string out = frame(v, s);
  std::string blank_rows(80, ' ');
  for (int y = 2; y <= 25; ++y) blank_rows += "\r\n" + std::string(80, ' ');
  // The erase first, for what lies outside the 80x25 of a larger terminal.
  EXPECT_EQ(out, "\x1b[0;40m\x1b[H\x1b[2J" + blank_rows + "\x1b[H\x1b[96mPath of Files > C:\\GAME");

  Screen t = blank_screen();
  t.colour = 11;
  screen_put(t, "Path of Files");
  out = frame(v, t);
  // From after "GAME" back to the first cell not blank yet (the one after
  // "Files" is), nine blanks, and back to the cursor after "Files".
  EXPECT_EQ(out, "\x1b[9D         \x1b[10D");
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
}

// Rows of a number in one colour and a label in another are drawn a colour
// at a time: the moves between the pieces cost less than the colour
// changes they save, so each colour is set once.
TEST(Render, AMenuIsDrawnAColourAtATime) {
  TerminalView v;
  Screen s = blank_screen();
  s.colour = 11;
  screen_put(s, "Skarnvel Configuration");
  const char* const labels[] = {"Sysop Passwords", "Path of Files", "Modem Config", "Miscellaneous"};
  for (int i = 0; i < 4; ++i) {
    screen_line_end(s);
    s.colour = 15;
    screen_put(s, std::to_string(i + 1) + ") ");
    s.colour = 11;
    screen_put(s, labels[i]);
  }
  std::string out = frame(v, s);
  auto count = [&](const std::string& what) {
    int n = 0;
    for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\x1b[96m"), 1) << out;
  EXPECT_EQ(count("\x1b[97m"), 1) << out;
  EXPECT_EQ(out, "\x1b[0;40m\x1b[H\x1b[2J\x1b[96mSkarnvel Configuration\r\n   Sysop Passwords\r\n   Path of Files"
                 "\r\n   Modem Config\r\n   Miscellaneous\x1b[2H\x1b[97m1)\r\n2)\r\n3)\r\n4)\x1b[14C");
}

TEST(Render, AScreenThatMostlyChangesIsClearedFirst) {
  TerminalView v;
  Screen s = blank_screen();
  for (int y = 1; y <= 20; ++y) {
    screen_goto(s, 1, y);
    screen_put(s, "--------------------------------------------------");
  }
  frame(v, s);
  Screen t = blank_screen();
  screen_put(t, "Main Menu");
  screen_goto(t, 1, 20);
  screen_put(t, "-: ");
  EXPECT_EQ(frame(v, t), "\x1b[2J\x1b[HMain Menu\x1b[20H-: ");
}

TEST(Render, GoodbyePutsThePromptOnAFreshLine) {
  TerminalView v;
  Screen s = blank_screen();
  screen_put(s, "1 2 3 4 5 ");
  frame(v, s);
  std::string out;
  render_goodbye(v, out);
  EXPECT_EQ(out, "\x1b[m\x1b[?25h\r\n");
  s.colour = 14;
  screen_put(s, "*");
  screen_line_end(s);
  frame(v, s);
  out.clear();
  render_goodbye(v, out);
  // In colour, so on black: what is below is erased in the terminal's own.
  EXPECT_EQ(out, "\x1b[m\x1b[?25h\x1b[J");
}

// After a screen on black, the shell gets its own background back below
// it, unless something is still shown there.
TEST(Render, GoodbyeAfterAPaintedScreenErasesBelowIt) {
  TerminalView v;
  Screen s = blank_screen();
  s.colour = 11;
  screen_goto(s, 24, 11);
  screen_put(s, "Configuration Set-Up Complete");
  frame(v, s);
  std::string out;
  render_goodbye(v, out);
  EXPECT_EQ(out, "\x1b[m\x1b[?25h\r\n\x1b[J");

  screen_goto(s, 1, 20);
  screen_put(s, "below");
  screen_goto(s, 1, 12);
  frame(v, s);
  out.clear();
  render_goodbye(v, out);
  EXPECT_EQ(out, "\x1b[m\x1b[?25h") << "the text below stays";
}

}  // namespace
}  // namespace console

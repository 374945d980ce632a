#include "console/render.h"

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

TEST(Render, PcColoursMapToTheAnsiColours) {
  struct ColourCase {
    int pc;
    const char* sgr;
  };
  const ColourCase cases[] = {
      {1, "\x1b[34m"}, {3, "\x1b[36m"}, {4, "\x1b[31m"}, {9, "\x1b[94m"},
      {11, "\x1b[96m"}, {12, "\x1b[91m"}, {14, "\x1b[93m"}, {15, "\x1b[97m"},
  };
  for (const ColourCase& c : cases) {
    TerminalView v;
    Screen s = blank_screen();
    s.colour = static_cast<unsigned char>(c.pc);
    screen_put(s, "x");
    std::string out = frame(v, s);
    EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos) << c.pc << ": " << out;
    EXPECT_EQ(out.find("\x1b[4"), std::string::npos) << "no background for " << c.pc;
  }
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

TEST(Render, OnlyChangedCellsAreSentWithoutMovesBetweenNeighbours) {
  TerminalView v;
  Screen s = blank_screen();
  screen_put(s, "abcdef");
  frame(v, s);
  screen_goto(s, 3, 1);
  screen_put(s, "XY");
  screen_goto(s, 10, 5);
  EXPECT_EQ(frame(v, s), "\x1b[1;3HXY\x1b[5;10H");
}

TEST(Render, TheFirstFrameClearsTheTerminal) {
  TerminalView v;
  Screen s = blank_screen();
  std::string out = frame(v, s);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
}

TEST(Render, ControlBytesBecomeGlyphs) {
  TerminalView v;
  Screen s = blank_screen();
  screen_put(s, std::string("\x1b\x07\x01\x7f\xdb", 5));
  std::string out = frame(v, s);
  std::string cells = out.substr(std::string("\x1b[0m\x1b[H\x1b[2J").size());
  EXPECT_EQ(cells.substr(0, cells.find("\x1b[")), "\u2190\u2022\u263a\u2302\u2588");
  EXPECT_EQ(out.find('\x07'), std::string::npos);
}

TEST(Render, WithoutUtf8OnlyPrintableAsciiIsSent) {
  TerminalView v;
  v.utf8 = false;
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
  EXPECT_NE(out.find("\x1b[2;10H"), std::string::npos);  // cursor kept inside the terminal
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
  EXPECT_NE(out.find("\x1b[24;1Hprompt"), std::string::npos) << out;  // screen row 25 on terminal row 24
  EXPECT_EQ(v.cursor_y, 24);

  screen_goto(s, 1, 10);
  out = frame(v, s);
  EXPECT_NE(out.find("\x1b[1;1Htitle"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[24;1H"), std::string::npos) << out;  // row 24 of the screen, blank, replaces "prompt"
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

TEST(Render, GoodbyePutsThePromptOnAFreshLine) {
  TerminalView v;
  Screen s = blank_screen();
  screen_put(s, "1 2 3 4 5 ");
  frame(v, s);
  std::string out;
  render_goodbye(v, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[?25h\r\n");
  screen_line_end(s);
  frame(v, s);
  out.clear();
  render_goodbye(v, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[?25h");
}

}  // namespace
}  // namespace console

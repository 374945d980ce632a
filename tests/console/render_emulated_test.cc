// The renderer's bytes fed to a real terminal emulator: after every frame
// the emulator must show the screen model cell for cell, with the cursor in
// place, whatever changed, in terminals of every shape, across resizes and
// after something else drew over the terminal.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/render.h"
#include "tests/support/emulator.h"

namespace console {
namespace {

using render_check::Emulator;
using render_check::screen_mismatch;

struct Shape {
  int columns;
  int rows;
  Charset charset = Charset::utf8;
};

// Random edits of the kinds the programs make: text in a colour at a place
// (wrapping, sometimes scrolling), blanked stretches, a cleared screen and
// cursor moves. The characters include blanks of every kind, graphics and
// control codes.
void random_edit(Screen& s, std::mt19937& rng) {
  static const unsigned char colours[] = {1, 3, 4, 7, 9, 11, 12, 14, 15};
  static const char characters[] = "abcXYZ-~:>*      \xb0\xdb\xff\x00\x01\x1b\x7f\x84\xc9\xe1\x14";
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  switch (pick(10)) {
    case 0:
      if (pick(4) == 0) screen_clear(s);
      break;
    case 1:
    case 2: {  // blank a stretch
      screen_goto(s, 1 + pick(screen_columns), 1 + pick(screen_rows));
      screen_put(s, std::string(static_cast<std::size_t>(1 + pick(90)), ' '));
      break;
    }
    case 3:
      screen_goto(s, 1 + pick(screen_columns), 1 + pick(screen_rows));
      break;
    default: {
      s.colour = colours[pick(static_cast<int>(sizeof colours))];
      // Mostly inside the rows above the last, so that scrolling is rare.
      screen_goto(s, 1 + pick(screen_columns), 1 + pick(pick(8) == 0 ? screen_rows : screen_rows - 1));
      std::string text;
      for (int n = 1 + pick(pick(3) == 0 ? 100 : 12); n > 0; --n)
        text += characters[pick(static_cast<int>(sizeof characters - 1))];
      screen_put(s, text);
    }
  }
}

testing::AssertionResult shows(const Emulator& e, const Shape& shape, const Screen& s, int step) {
  std::string why = screen_mismatch(e.view(), s);
  if (why.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << shape.columns << "x" << shape.rows << " step " << step << ": " << why;
}

TEST(RenderEmulated, EveryFrameShowsTheScreenExactly) {
  const Shape shapes[] = {{80, 25},
                          {120, 40},
                          {80, 24},
                          {80, 25, Charset::ascii},
                          {40, 10},
                          {80, 25, Charset::cp437},
                          {80, 25, Charset::latin1},
                          {80, 25, Charset::latin9},
                          {80, 25, Charset::koi8r},
                          {80, 25, Charset::cp850}};
  for (const Shape& shape : shapes) {
    std::mt19937 rng(20261223);
    Emulator e(shape.columns, shape.rows, shape.charset);
    TerminalView v;
    v.columns = shape.columns;
    v.rows = shape.rows;
    v.charset = shape.charset;
    Screen s;
    screen_clear(s);
    for (int step = 0; step < 600; ++step) {
      for (int edits = 1 + static_cast<int>(rng() % 6); edits > 0; --edits) random_edit(s, rng);
      std::string out;
      render_frame(v, s, out);
      e.feed(out);
      ASSERT_TRUE(shows(e, shape, s, step));
      out.clear();
      render_frame(v, s, out);
      ASSERT_EQ(out, "") << "an unchanged screen, step " << step;
    }
  }
}

// A resize, as the console handles it: the new size, and the view drawn
// anew.
TEST(RenderEmulated, AResizeRedrawsTheScreenExactly) {
  const Shape sizes[] = {{80, 25}, {120, 40}, {80, 24}, {60, 20}, {100, 30}};
  std::mt19937 rng(7);
  Emulator e(80, 25);
  TerminalView v;
  Screen s;
  screen_clear(s);
  for (int round = 0; round < 40; ++round) {
    const Shape& shape = sizes[round % std::size(sizes)];
    for (int edits = 0; edits < 8; ++edits) random_edit(s, rng);
    std::string out;
    render_frame(v, s, out);
    e.feed(out);
    e.resize(shape.columns, shape.rows);
    v.columns = shape.columns;
    v.rows = shape.rows;
    v.valid = false;
    out.clear();
    render_frame(v, s, out);
    e.feed(out);
    ASSERT_TRUE(shows(e, shape, s, round));
  }
}

// Something else wrote to the terminal (another colour left on, the cursor
// moved, text over the screen); Ctrl-L marks the view invalid and the next
// frame repaints it.
TEST(RenderEmulated, ARepaintCoversWhatSomethingElseDrew) {
  Emulator e(80, 25);
  TerminalView v;
  Screen s;
  screen_clear(s);
  s.colour = 11;
  screen_put(s, "Skarnvel Configuration");
  screen_goto(s, 1, 10);
  s.colour = 12;
  screen_put(s, "-/\\-: ");
  std::string out;
  render_frame(v, s, out);
  e.feed(out);
  e.feed("\x1b[31m\x1b[1;5HMessage from root: going down\r\n\x1b[7;40Hstray");
  ASSERT_FALSE(screen_mismatch(e.view(), s).empty());
  v.valid = false;
  out.clear();
  render_frame(v, s, out);
  e.feed(out);
  EXPECT_EQ(screen_mismatch(e.view(), s), "");
}

}  // namespace
}  // namespace console

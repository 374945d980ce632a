// The renderer's bytes fed to a real terminal emulator: after every frame
// the emulator must show the screen model cell for cell, with the cursor in
// place, whatever changed, in terminals of every shape, across resizes and
// after something else drew over the terminal.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "console/text/cp437.h"
#include "console/drawing/render.h"
#include "tests/support/charset_tables.h"
#include "tests/support/emulator.h"

namespace console {
namespace {

using render_check::Emulator;
using render_check::screen_mismatch;

struct Shape {
  int columns;
  int rows;
  Charset charset = Charset::utf8;
  bool colours = true;              // false: NO_COLOR
  bool erase_in_background = true;  // false: a terminal whose erases fill with its own background
};

TerminalView view_for(const Shape& shape) {
  TerminalView v;
  v.columns = shape.columns;
  v.rows = shape.rows;
  v.charset = shape.charset;
  v.colours = shape.colours;
  v.erase_in_background = shape.erase_in_background;
  return v;
}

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
  render_check::Terminal t = e.view();
  t.colours = shape.colours;
  std::string why = screen_mismatch(t, s);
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
                          {80, 25, Charset::cp850},
                          {80, 25, Charset::utf8, false},
                          {80, 25, Charset::utf8, true, false},
                          {120, 40, Charset::utf8, true, false},
                          {40, 10, Charset::ascii, true, false},
                          {80, 24, Charset::utf8, false, false}};
  for (const Shape& shape : shapes) {
    std::mt19937 rng(20261223);
    Emulator e(shape.columns, shape.rows, shape.charset);
    if (!shape.erase_in_background) e.erase_in_own_background();
    TerminalView v = view_for(shape);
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
  for (const bool erases : {true, false}) {
    const Shape sizes[] = {{80, 25}, {120, 40}, {80, 24}, {60, 20}, {100, 30}};
    std::mt19937 rng(7);
    Emulator e(80, 25);
    if (!erases) e.erase_in_own_background();
    TerminalView v;
    v.erase_in_background = erases;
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
      ASSERT_TRUE(shows(e, shape, s, round)) << (erases ? "erasing" : "blanks");
    }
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

// Frames whose last step blanks what stands below the content: the erase
// must start after the content, wherever the cursor stands, and on a screen
// left empty it blanks the first cell too.
TEST(RenderEmulated, BlankingBelowTheContentKeepsTheContent) {
  struct Frames {
    const char* what;
    std::function<void(Screen&)> first, second;
  };
  const Frames cases[] = {
      {"a change early in the last row, text below it",
       [](Screen& s) {
         screen_goto(s, 1, 3);
         screen_put(s, "ABCDEF");
         screen_goto(s, 1, 5);
         screen_put(s, "junk");
       },
       [](Screen& s) {
         screen_goto(s, 1, 3);
         screen_put(s, "X");
         screen_goto(s, 1, 5);
         screen_put(s, "    ");
       }},
      {"the last row's content one short of the last column",
       [](Screen& s) {
         screen_goto(s, 1, 3);
         screen_put(s, std::string(80, 'A'));
       },
       [](Screen& s) {
         screen_goto(s, 80, 3);
         screen_put(s, " ");
       }},
      {"everything blanked, one character at the top left",
       [](Screen& s) { screen_put(s, "X"); },
       [](Screen& s) {
         screen_goto(s, 1, 1);
         screen_put(s, " ");
       }},
  };
  for (const Frames& c : cases) {
    Emulator e(80, 25);
    TerminalView v;
    Screen s;
    screen_clear(s);
    c.first(s);
    std::string out;
    render_frame(v, s, out);
    e.feed(out);
    c.second(s);
    out.clear();
    render_frame(v, s, out);
    e.feed(out);
    EXPECT_EQ(screen_mismatch(e.view(), s), "") << c.what;
  }
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// What a terminal of each charset shows for the PC characters 0-31, 127
// and 128-255; 32-126 show as themselves everywhere, 0 and 255 as blanks.
struct Picture {
  const char* name;
  Charset charset;
  std::u32string low;
  char32_t del;
  std::u32string upper;
};

std::u32string with_blank_last(std::u32string_view upper) {
  std::u32string out(upper);
  out.back() = U' ';
  return out;
}

const Picture pictures[] = {
    {"utf8", Charset::utf8, std::u32string(charset_check::pc_low_glyphs), U'⌂', with_blank_last(charset_check::cp437_upper)},
    {"ascii", Charset::ascii, U" " + std::u32string(31, U'?'), U'?', std::u32string(127, U'?') + U" "},
    {"cp437", Charset::cp437, U" oo*****#o#oo***><|!PS-|^v><L-^v", U'^', with_blank_last(charset_check::cp437_upper)},
    {"latin1", Charset::latin1, U" oo*****#o#oo***><|!¶§-|^v><L-^v", U'^',
     U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥Pf"
     U"áíóúñÑªº¿-¬½¼¡«»###|++++++|+++++"
     U"++++-++++++++-+++++++++++++#####"
     U"aßGpSsµtFOOd8oen=±><||÷~°.·vn²# "},
    {"latin9", Charset::latin9, U" oo*****#o#oo***><|!¶§-|^v><L-^v", U'^',
     U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥Pf"
     U"áíóúñÑªº¿-¬//¡«»###|++++++|+++++"
     U"++++-++++++++-+++++++++++++#####"
     U"aßGpSsµtFOOd8oen=±><||÷~°.·vn²# "},
    {"koi8r", Charset::koi8r, U" oo*****#o#oo***><|!PS-|^v><L-^v", U'^',
     U"CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
     U"aiounNao?--//!<>░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
     U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
     U"asGpSsutFOOd8oen=+≥≤⌠⌡÷≈°∙·√n²■ "},
    {"cp850", Charset::cp850, U" oo*****#o#oo***><|!¶§-|^v><L-^v", U'^',
     U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥Pƒ"
     U"áíóúñÑªº¿-¬½¼¡«»░▒▓│┤++++╣║╗╝++┐"
     U"└┴┬├─┼++╚╔╩╦╠═╬++++++++++┘┌█▄##▀"
     U"aßGpSsµtFOOd8oen=±><||÷~°.·vn²■ "},
};

// Row y of the emulator, columns 1-32, blanks as spaces.
std::u32string shown_row(const Emulator& e, int y) {
  std::u32string out;
  render_check::Terminal t = e.view();
  for (int x = 1; x <= 32; ++x) {
    char32_t c = t.cell(x, y).ch;
    out += c == 0 || c == 0xA0 ? U' ' : c;
  }
  return out;
}

std::string utf8_of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

// A screen of every PC character, 32 to a row, sent to a terminal of each
// charset: what it shows, read back through the charset's own standard.
TEST(RenderEmulated, EveryPcCharacterShowsAsItsCharsetHasIt) {
  Screen s;
  screen_clear(s);
  for (int row = 0; row < 8; ++row) {
    screen_goto(s, 1, 1 + row);
    std::string text;
    for (int ch = row * 32; ch < row * 32 + 32; ++ch) text += static_cast<char>(ch);
    screen_put(s, text);
  }
  for (const Picture& p : pictures) {
    Emulator e(80, 25, p.charset);
    TerminalView v;
    v.charset = p.charset;
    std::string out;
    render_frame(v, s, out);
    e.feed(out);
    std::u32string ascii;
    for (char32_t c = 32; c < 127; ++c) ascii += c;
    const std::u32string wanted[8] = {p.low,
                                      ascii.substr(0, 32),
                                      ascii.substr(32, 32),
                                      ascii.substr(64) + p.del,
                                      p.upper.substr(0, 32),
                                      p.upper.substr(32, 32),
                                      p.upper.substr(64, 32),
                                      p.upper.substr(96)};
    for (int y = 1; y <= 8; ++y)
      EXPECT_EQ(utf8_of(shown_row(e, y)), utf8_of(wanted[y - 1])) << p.name << " row " << y;
    EXPECT_EQ(screen_mismatch(e.view(), s), "") << p.name;
  }
}

}  // namespace
}  // namespace console

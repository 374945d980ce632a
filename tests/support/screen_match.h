// Whether a terminal shows exactly what a screen model holds: every cell
// the renderer draws (the window of the screen a short terminal shows, cut
// to a narrow one), blanks everywhere else, and the cursor. The one screen
// comparer of the tests: the emulated terminal against the model, the
// emulated terminal against a description of setup's screens
// (menu_screens.h), and a screen model against a description.
#pragma once

#include <functional>
#include <string>

#include "console/text/charset.h"
#include "console/drawing/screen.h"
#include "tests/support/menu_screens.h"

namespace render_check {

// A terminal cell: its first code point (0 or ' ' when blank) and its
// colours as ANSI palette indexes, -1 for the terminal's default, -2 for
// anything else.
struct ShownCell {
  char32_t ch = U' ';
  int fg = -1;
  int bg = -1;
};

struct Terminal {
  int columns;
  int rows;
  console::Charset charset;  // what the renderer was told the terminal takes
  std::function<ShownCell(int x, int y)> cell;  // 1-based
  int cursor_x;
  int cursor_y;
  // A screen model's view (view_of): every cell shows what was put there,
  // blanks in their colours, so both are compared exactly. A terminal's
  // blank may never have been drawn: only its being blank counts.
  bool model = false;
  // What the renderer was told: false for a terminal that gets no colours
  // (NO_COLOR), whose cells then all show in its own colours.
  bool colours = true;
  // The program has ended: from the cursor on, where the shell writes next,
  // the terminal's own background may be back.
  bool given_back = false;
};

// Empty when t shows s, else the first difference and both screens. The
// cells of the screen share one background: the terminal's own, or black
// (then light grey is drawn as such), which a screen that carries colour
// must have on a terminal that gets colours.
std::string screen_mismatch(const Terminal& t, const console::Screen& s);

// In a screen model made from a description: a blank whose colour is not
// compared with a model's view (one outside the description's pieces).
constexpr unsigned char any_colour = 0xFF;

// How a description's pieces spell their characters: as the PC's own bytes
// (the in-process tests), or as the UTF-8 of the glyphs a terminal shows.
enum class PieceText { pc, utf8 };

// The screen model a description stands for: each piece's characters in
// the piece's colour, blanks of any colour elsewhere, and the cursor. Throws
// std::invalid_argument for a UTF-8 glyph the PC has not got.
console::Screen model_of(const menu_screens::Screen& want, PieceText text);

// The characters of row y of a screen model from column x on, without
// trailing blanks.
std::string trimmed_row(const console::Screen& s, int y, int x = 1);

// The screen model as it stands, cell by cell, for screen_mismatch.
Terminal view_of(const console::Screen& s);

}  // namespace render_check

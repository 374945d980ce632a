// Whether a terminal shows exactly what the screen model holds: every cell
// the renderer draws (the window of the screen a short terminal shows, cut
// to a narrow one), blanks everywhere else, and the cursor.
#pragma once

#include <functional>
#include <string>

#include "console/charset.h"
#include "console/screen.h"

namespace render_check {

// A terminal cell: its first code point (0 or ' ' when blank) and its
// colours as ANSI palette indexes, -1 for the terminal's default, -2 for
// anything else. The background is never set: every cell keeps the
// terminal's own.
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
};

// Empty when t shows s, else the first difference and both screens.
std::string screen_mismatch(const Terminal& t, const console::Screen& s);

}  // namespace render_check

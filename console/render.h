// Brings a terminal up to date with the screen model: only the cells that
// changed, with as few control sequences as it takes.
#pragma once

#include <string>

#include "console/screen.h"

namespace console {

// What the terminal shows, as far as the program knows.
struct TerminalView {
  Screen shown;             // the front buffer
  bool valid = false;       // false: draw everything anew (first frame, resize)
  int columns = screen_columns;  // the terminal's size; cells beyond it are not drawn
  int rows = screen_rows;
  bool utf8 = true;         // glyphs as UTF-8; otherwise printable ASCII only
  int colour = -1;          // the terminal's current colour, -1 when unknown
  int cursor_x = 0;         // the terminal's cursor, 0 when unknown
  int cursor_y = 0;
};

// Appends to out the bytes that make the terminal show s, and records it.
// A terminal of fewer than 25 rows shows a window of the screen as high as
// the terminal: the topmost one that holds the cursor's row, so the row
// being answered is always in sight.
void render_frame(TerminalView& v, const Screen& s, std::string& out);

// Appends the bytes that leave the terminal for the shell: default colour,
// visible cursor, and the cursor on a fresh line below the screen's cursor.
void render_goodbye(const TerminalView& v, std::string& out);

// The bytes that stand for one PC character: its glyph as UTF-8, or in a
// terminal without UTF-8 the character itself when it is printable ASCII
// and "?" otherwise. Never a control byte.
void append_glyph(std::string& out, unsigned char ch, bool utf8);

}  // namespace console

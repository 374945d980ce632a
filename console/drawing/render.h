// Brings a terminal up to date with the screen model: only the cells that
// changed, in reading order or a colour at a time (fewer colour changes for
// more moves), each reached by the cheapest cursor move, blank tails erased
// rather than overwritten, and the whole terminal cleared first when that
// costs fewer bytes: whichever way sends the fewest. Only VT100 sequences
// (and the 16-colour SGR of the xterm family and the Linux console) are
// sent.
//
// A screen that carries colour is shown as on the PC, on a black
// background, whatever the terminal's own: the background is set with the
// first frame and never changed, and where the terminal would erase in its
// own background instead, blanks are written. A screen in the normal colour
// alone (bulletin's) keeps the terminal's own colours. Without colours
// (NO_COLOR) no colour is ever set, background or text.
#pragma once

#include <string>

#include "console/text/charset.h"
#include "console/drawing/screen.h"

namespace console {

// What the terminal shows, as far as the program knows.
struct TerminalView {
  Screen shown;             // the front buffer
  bool valid = false;       // false: draw everything anew (first frame, resize)
  int columns = screen_columns;  // the terminal's size; cells beyond it are not drawn
  int rows = screen_rows;
  Charset charset = Charset::utf8;  // how the PC characters go out
  bool colours = true;              // false: no colour is ever set, only resets
  // The terminal's erases fill with the current background colour; false:
  // they fill with its own, and blanks are written over a painted screen.
  bool erase_in_background = true;
  bool painted = false;     // the screen is drawn on black (kept to the end)
  int colour = -1;          // the terminal's current colour, -1 when unknown
  // The terminal's cursor; 0 when unknown. After a glyph in the last column
  // the row is known but the column is not (the terminal may wrap).
  int cursor_x = 0;
  int cursor_y = 0;
};

// Appends to out the bytes that make the terminal show s, and records it.
// A terminal of fewer than 25 rows shows a window of the screen as high as
// the terminal: the topmost one that holds the cursor's row, so the row
// being answered is always in sight.
void render_frame(TerminalView& v, const Screen& s, std::string& out);

// The fewest bytes that take the terminal's cursor from where v has it to
// column x, row y of the terminal: an absolute move, a relative one (CR,
// CR LF, backspaces, ESC [ n A/B/C/D), or the cells on the way written again
// as v shows them. Leaves the colour as it is. ESC [ n G is never used: a
// VT100 has no such sequence.
std::string cheapest_move(const TerminalView& v, int x, int y);

// Appends the bytes that leave the terminal for the shell: the terminal's
// own colours, visible cursor, and the cursor on a fresh line below the
// screen's cursor. The last screen stays as it was shown; below it, when
// nothing more is shown there, a painted screen is erased in the terminal's
// own background.
void render_goodbye(const TerminalView& v, std::string& out);

}  // namespace console

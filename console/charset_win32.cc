#include "console/terminal.h"

namespace console::terminal {

// The Windows console is drawn in UTF-16 cells (draw_screen) and takes keys
// as UTF-16; what goes to a file or a pipe instead is UTF-8.
Charset charset() { return Charset::utf8; }

}  // namespace console::terminal

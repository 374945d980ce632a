// What a terminal's name (the TERM variable) tells of the terminal, beyond
// its character set (charset.h).
#pragma once

#include <string>
#include <string_view>

namespace console {

// The name's family: up to the first "-", in lower case ("xterm" for
// "XTerm-256color").
std::string terminal_family(std::string_view term);

// False for a terminal without cursor addressing ("dumb", as Emacs's shell
// buffers and some build tools set it), which cannot show a full screen. A
// missing TERM says nothing and is taken to show screens.
bool shows_full_screens(std::string_view term);

// True when the terminal erases (ESC [ K, ESC [ J, ESC [ 2 J) in the current
// background colour, as xterm, VTE, tmux, rxvt, the Linux console and
// Windows Terminal do. False for a name not known to: the blanks are then
// written instead, which shows the same on every terminal.
bool erases_in_background(std::string_view term);

}  // namespace console

#include "console/text/terminal_name.h"

#include <algorithm>

namespace console {

namespace {

// Families whose erase fills with the current background colour ("bce" in
// their terminfo entries, or by their own documentation): xterm and all
// that answer to its name (Windows Terminal, the Mac's Terminal, iTerm2,
// kitty, ...), VTE's terminals, tmux, rxvt, the Linux console, Konsole,
// PuTTY and Windows Terminal's own entry. "screen" is not among them: GNU
// screen erases in the terminal's default background unless told otherwise.
constexpr std::string_view background_erasers[] = {"xterm", "vte",     "gnome", "tmux", "rxvt",
                                                   "eterm", "linux",   "konsole", "putty", "ms"};

}  // namespace

std::string terminal_family(std::string_view term) {
  std::string out;
  for (char c : term.substr(0, term.find('-'))) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

bool shows_full_screens(std::string_view term) { return terminal_family(term) != "dumb"; }

bool erases_in_background(std::string_view term) {
  const std::string family = terminal_family(term);
  return std::ranges::any_of(background_erasers, [&](std::string_view name) { return family == name; });
}

}  // namespace console

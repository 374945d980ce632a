// What a terminal's name tells: whether it shows full screens, and whether
// its erases fill with the current background.
#include "console/text/terminal_name.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(TerminalName, TellsScreensAndBackgroundErase) {
  struct NameCase {
    const char* term;
    bool screens;
    bool erases_in_background;
  };
  const NameCase cases[] = {
      {"xterm", true, true},          {"xterm-256color", true, true}, {"XTerm-kitty", true, true},
      {"vte-256color", true, true},   {"gnome", true, true},          {"tmux-256color", true, true},
      {"linux", true, true},          {"rxvt-unicode", true, true},   {"ms-terminal", true, true},
      {"screen", true, false},        {"screen-256color", true, false}, {"vt100", true, false},
      {"ansi", true, false},          {"xtermish", true, false},      {"", true, false},
      {"dumb", false, false},         {"DUMB", false, false},         {"dumb-emacs-ansi", false, false},
      {"dumber", true, false},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(shows_full_screens(c.term), c.screens) << c.term;
    EXPECT_EQ(erases_in_background(c.term), c.erases_in_background) << c.term;
  }
}

}  // namespace
}  // namespace console

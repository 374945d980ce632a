// Shared by the tests that run the real setup program in a pseudo-terminal:
// a temporary game folder, and whole screens described as rows of coloured
// pieces, compared cell by cell with what the terminal emulator shows.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/menu_screens.h"
#include "tests/support/pty_session.h"
#include "tests/support/sample_config.h"
#include "tests/support/screen_match.h"
#include "tests/support/test_files.h"

namespace setup_pty {

using menu_screens::light_blue;
using menu_screens::light_cyan;
using menu_screens::light_red;
using menu_screens::white;

using test_support::read_file;
using test_support::write_file;

// A temporary game folder, and setup started in it.
struct GameFolder : test_support::TempFolder {
  pty_test::Options options(int columns = 80, int rows = 25) const {
    return {.program = SETUP_BINARY, .directory = path, .columns = columns, .rows = rows};
  }
};

using test_support::crlf_lines;

using menu_screens::Piece;
using menu_screens::Row;
using menu_screens::Screen;

// Empty when the terminal shows exactly `want` (cut to the terminal's size),
// else a description of the first difference. Without colours (NO_COLOR)
// every cell is to show in the terminal's own colours.
inline std::string screen_mismatch(const pty_test::Session& s, const Screen& want, bool colours = true) {
  render_check::Terminal shown = s.view();
  shown.colours = colours;
  shown.given_back = s.exit_status().has_value();
  return render_check::screen_mismatch(shown, render_check::model_of(want, render_check::PieceText::utf8));
}

// Waits until the terminal shows `want`; on timeout, says what differs.
inline testing::AssertionResult shows(pty_test::Session& s, const Screen& want, bool colours = true) {
  if (s.wait_until([&] { return screen_mismatch(s, want, colours).empty(); })) return testing::AssertionSuccess();
  return testing::AssertionFailure() << screen_mismatch(s, want, colours);
}

// The program ended with this exit status (not by a signal).
inline testing::AssertionResult exits_with(pty_test::Session& s, int code) {
  auto end = s.wait_exit();
  if (!end) return testing::AssertionFailure() << "still running\n" << s.screen_dump();
  if (end->signalled) return testing::AssertionFailure() << "killed by signal " << end->signal;
  if (end->code != code) return testing::AssertionFailure() << "exit status " << end->code;
  return testing::AssertionSuccess();
}

// The terminal is in the mode it had before the program ran.
inline testing::AssertionResult mode_restored(const pty_test::Session& s) {
  auto now = s.current_termios();
  if (!now) return testing::AssertionFailure() << "terminal closed";
  if (!pty_test::same_mode(*now, s.original_termios()))
    return testing::AssertionFailure() << "mode now " << pty_test::describe(*now) << ", was "
                                       << pty_test::describe(s.original_termios());
  return testing::AssertionSuccess();
}

using menu_screens::completion_screen;
using menu_screens::main_menu;
using menu_screens::misc_menu;
using menu_screens::MiscValues;
using menu_screens::modem_menu;
using menu_screens::passwords_menu;
using menu_screens::paths_menu;
using menu_screens::title_screen;

using menu_screens::scrolled;
using menu_screens::with_question;

// Octal permission bits of a file.
inline unsigned permissions(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 07777;
}

}  // namespace setup_pty

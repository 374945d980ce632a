// Shared by the tests that run the real setup program in a pseudo-terminal:
// a temporary game folder, and whole screens described as rows of coloured
// pieces, compared cell by cell with what the terminal emulator shows.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/menu_screens.h"
#include "tests/support/pty_session.h"
#include "tests/support/sample_config.h"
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

using test_support::config_lines;

using menu_screens::Piece;
using menu_screens::Row;
using menu_screens::Screen;

inline std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

inline std::string code_point_name(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// Empty when the terminal shows exactly `want` (cut to the terminal's size),
// else a description of the first difference.
inline std::string screen_mismatch(const pty_test::Session& s, const Screen& want) {
  constexpr int any_colour = -100;
  for (int y = 1; y <= s.rows(); ++y) {
    std::vector<char32_t> chars(static_cast<std::size_t>(s.columns()), U' ');
    std::vector<int> colours(static_cast<std::size_t>(s.columns()), any_colour);
    for (const Row& row : want.rows) {
      if (row.y != y) continue;
      int x = row.x;
      for (const Piece& piece : row.pieces)
        for (char32_t c : decode_utf8(piece.text)) {
          if (x <= s.columns()) {
            chars[static_cast<std::size_t>(x - 1)] = c;
            colours[static_cast<std::size_t>(x - 1)] = c == U' ' ? any_colour : menu_screens::terminal_colour(piece.colour);
          }
          ++x;
        }
    }
    for (int x = 1; x <= s.columns(); ++x) {
      pty_test::Cell got = s.cell(x, y);
      char32_t want_ch = chars[static_cast<std::size_t>(x - 1)];
      int want_fg = colours[static_cast<std::size_t>(x - 1)];
      if (got.ch != want_ch || (want_fg != any_colour && got.fg != want_fg))
        return "row " + std::to_string(y) + " column " + std::to_string(x) + ": shows " + code_point_name(got.ch) +
               " in colour " + std::to_string(got.fg) + ", expected " + code_point_name(want_ch) +
               (want_fg == any_colour ? std::string() : " in colour " + std::to_string(want_fg)) + "\n" +
               s.screen_dump();
    }
  }
  if (s.cursor().x != want.cursor.x || s.cursor().y != want.cursor.y)
    return "cursor at " + std::to_string(s.cursor().x) + "," + std::to_string(s.cursor().y) + ", expected " +
           std::to_string(want.cursor.x) + "," + std::to_string(want.cursor.y) + "\n" + s.screen_dump();
  return "";
}

// Waits until the terminal shows `want`; on timeout, says what differs.
inline testing::AssertionResult shows(pty_test::Session& s, const Screen& want) {
  if (s.wait_until([&] { return screen_mismatch(s, want).empty(); })) return testing::AssertionSuccess();
  return testing::AssertionFailure() << screen_mismatch(s, want);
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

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

#include "tests/support/pty_session.h"
#include "tests/support/sample_config.h"
#include "tests/support/test_files.h"

namespace setup_pty {

// ANSI palette indexes of the PC colours the screens use.
constexpr int light_blue = 12;   // PC 9
constexpr int light_cyan = 14;   // PC 11
constexpr int light_red = 9;     // PC 12
constexpr int white = 15;        // PC 15

using test_support::read_file;
using test_support::write_file;

// A temporary game folder, and setup started in it.
struct GameFolder : test_support::TempFolder {
  pty_test::Options options(int columns = 80, int rows = 25) const {
    return {.program = SETUP_BINARY, .directory = path, .columns = columns, .rows = rows};
  }
};

using test_support::config_lines;

// Text in one colour. Blanks carry no colour on the screen, so only the
// colour of the other characters is compared.
struct Piece {
  int fg;
  std::string text;  // UTF-8, as the terminal shows it
};

struct Row {
  int y;
  std::vector<Piece> pieces;
  int x = 1;  // column of the first piece
};

// A whole screen: the rows listed, every other row blank, and the cursor.
struct Screen {
  std::vector<Row> rows;
  pty_test::CursorPos cursor;
};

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
            colours[static_cast<std::size_t>(x - 1)] = c == U' ' ? any_colour : piece.fg;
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
  if (s.cursor() != want.cursor)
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

inline Screen title_screen() {
  return {{{9, {{light_red, "Vornaheim: Skarnvel"}}, 29},
           {11, {{light_cyan, "Configuration Set-Up for Version 1.0"}}, 21},
           {12, {{light_blue, std::string(36, '~')}}, 21}},
          {80, 25}};
}

inline Screen main_menu() {
  return {{{1, {{light_cyan, "Skarnvel Configuration"}}},
           {2, {{light_blue, std::string(22, '~')}}},
           {3, {{white, "1)"}, {light_cyan, " Sysop Passwords"}}},
           {4, {{white, "2)"}, {light_cyan, " Path of Files"}}},
           {5, {{white, "3)"}, {light_cyan, " Modem Config"}}},
           {6, {{white, "4)"}, {light_cyan, " Miscellaneous"}}},
           {8, {{white, "0)"}, {light_cyan, " Exit"}}},
           {10, {{light_red, "-/\\-: "}}}},
          {7, 10}};
}

inline Screen completion_screen() {
  return {{{9, {{light_red, "Vornaheim: Skarnvel"}}, 29},
           {11, {{light_cyan, "Configuration Set-Up Complete"}}, 24},
           {12, {{light_blue, std::string(29, '~')}}, 24}},
          {1, 14}};
}

inline Row item(int y, const std::string& number, const std::string& label, const std::string& value) {
  return {y, {{white, number}, {light_cyan, label}, {white, value}}};
}

inline Screen passwords_menu(const std::string& access_mask, const std::string& sysop_mask) {
  return {{{1, {{light_cyan, "System Operator's Passwords"}}},
           {2, {{light_blue, std::string(27, '~')}}},
           {3, {{white, "0)"}, {light_cyan, " Exit"}}},
           item(4, "1)", " 1st Password       > ", access_mask),
           item(5, "2)", " 2nd Password       > ", sysop_mask),
           {7, {{light_red, "-/\\-: "}}}},
          {7, 7}};
}

inline Screen paths_menu(const std::string& files, const std::string& messages) {
  return {{{1, {{light_cyan, "File/Message Paths"}}},
           {2, {{light_blue, std::string(18, '~')}}},
           {3, {{white, "0)"}, {light_cyan, " Exit"}}},
           item(4, "1)", " Path/Dir of Files          > ", files),
           item(5, "2)", " Path/Dir of Messages       > ", messages),
           {7, {{light_red, "-/\\-: "}}}},
          {7, 7}};
}

inline Screen modem_menu(const std::string& com_port, const std::string& baud) {
  return {{{1, {{light_cyan, "Modem Handling"}}},
           {2, {{light_blue, std::string(14, '~')}}},
           {3, {{white, "0)"}, {light_cyan, "  Exit"}}},
           item(4, "1)", "  Com Port                   > ", com_port),
           item(5, "2)", "  Maximum Baud Rate          > ", baud),
           {7, {{light_red, "-/\\-: "}}}},
          {7, 7}};
}

// What the Miscellaneous menu shows after each label, passwords as masks.
struct MiscValues {
  std::string hours, minutes, validated, staff_mask, handle, complex, quick_login, ratio;
};

inline Screen misc_menu(const MiscValues& v) {
  return {{{1, {{light_cyan, "Miscellaneous"}}},
           {2, {{light_blue, std::string(13, '~')}}},
           {3, {{white, "0)"}, {light_cyan, "  Exit"}}},
           item(4, "1)", "  Hours Between Calls        > ", v.hours),
           item(5, "2)", "  Minutes/Time per call      > ", v.minutes),
           item(7, "3)", "  New Users Auto-Validated   > ", v.validated),
           item(8, "4)", "  Remote Pswrd (Staff Room)  > ", v.staff_mask),
           item(10, "5)", "  System Operator's Handle   > ", v.handle),
           item(11, "6)", "  Name of Complex Building   > ", v.complex),
           item(13, "7)", "  Use QUICK-LOGIN at load-up > ", v.quick_login),
           item(15, "8)", "  Minimum Post/Call Ratio    > ", v.ratio),
           {17, {{light_red, "-/\\-: "}}}},
          {7, 17}};
}

// `menu` with a question below its key prompt: the question's rows start
// two rows under the prompt row, and the cursor stands after the last piece.
inline Screen with_question(Screen menu, int first_row, const std::vector<std::vector<Piece>>& lines) {
  int y = first_row;
  int x = 1;
  for (const auto& line : lines) {
    x = 1;
    for (const Piece& p : line) x += static_cast<int>(decode_utf8(p.text).size());
    if (!line.empty()) menu.rows.push_back({y, line});
    ++y;
  }
  menu.cursor = {x, y - 1};
  return menu;
}

// `screen` after the terminal scrolled up by `by` rows.
inline Screen scrolled(const Screen& screen, int by) {
  Screen out{{}, {screen.cursor.x, screen.cursor.y - by}};
  for (Row row : screen.rows) {
    row.y -= by;
    if (row.y >= 1) out.rows.push_back(row);
  }
  return out;
}

// Octal permission bits of a file.
inline unsigned permissions(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 07777;
}

}  // namespace setup_pty

// setup's screens as the tests expect them: rows of text pieces in PC
// colours and the cursor. The in-process tests compare them with the screen
// model; the pseudo-terminal tests with the emulated terminal, through
// terminal_colour.
#pragma once

#include <string>
#include <vector>

namespace menu_screens {

constexpr int light_blue = 9, light_cyan = 11, light_red = 12, white = 15;

// Text in one PC colour. Blanks carry no colour on the screen, so only the
// colour of the other characters is compared.
struct Piece {
  int colour;
  std::string text;  // UTF-8 for the terminal tests; the menus are ASCII
};

struct Row {
  int y;
  std::vector<Piece> pieces;
  int x = 1;  // column of the first piece
};

struct Cursor {
  int x, y;
  bool operator==(const Cursor&) const = default;
};

// A whole screen: the rows listed, every other row blank, and the cursor.
struct Screen {
  std::vector<Row> rows;
  Cursor cursor;
};

// The colour index a terminal emulator reports for a PC colour: the PC
// numbers its colours blue-green-red, ANSI red-green-blue.
int terminal_colour(int pc_colour);

Screen title_screen();
Screen main_menu();
Screen completion_screen();

// The settings menus showing these values (passwords as their masks).
Screen passwords_menu(const std::string& access_mask, const std::string& sysop_mask);
Screen paths_menu(const std::string& files, const std::string& messages);
Screen modem_menu(const std::string& com_port, const std::string& baud);
struct MiscValues {
  std::string hours, minutes, validated, staff_mask, handle, complex, quick_login, ratio;
};
Screen misc_menu(const MiscValues& v);

// `menu` with a question below its key prompt: the question's lines start at
// first_row, and the cursor stands after the last piece.
Screen with_question(Screen menu, int first_row, const std::vector<std::vector<Piece>>& lines);

// `screen` after the terminal scrolled up by `by` rows.
Screen scrolled(const Screen& screen, int by);

}  // namespace menu_screens

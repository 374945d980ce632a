/*
 * Builds descriptions of screens: rows of coloured text pieces, each with its y, and the cursor's
 * place. The fixed screens are written out whole, while the settings menus pass their items to
 * settings_menu, which adds the heading and the prompt. with_question and scrolled derive a new
 * screen from a finished one.
 */
#include "menu_screens.h"

namespace menu_screens {

// PC colours have blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits trade
// places while green and the bright bit stay. Blue 1 becomes 4, and light red 12 becomes 8 + 1 =
// 9.
int terminal_colour(int pc_colour) {
  const int low = pc_colour & 7;
  const int ansi = (low & 1) << 2 | (low & 2) | (low & 4) >> 2;
  return ansi + (pc_colour & 8);
}

Screen title_screen() {
  return {{{9, {{light_red, "Vornaheim: Skarnvel"}}, 29},
           {11, {{light_cyan, "Configuration Set-Up for Version 1.0"}}, 21},
           {12, {{light_blue, std::string(36, '~')}}, 21}},
          {80, 25}};
}

// The prompt in row 10 is six characters long, which puts the cursor in column 7. The 22 tildes
// match the length of the title.
Screen main_menu() {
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

Screen completion_screen() {
  return {{{9, {{light_red, "Vornaheim: Skarnvel"}}, 29},
           {11, {{light_cyan, "Configuration Set-Up Complete"}}, 24},
           {12, {{light_blue, std::string(29, '~')}}, 24}},
          {1, 14}};
}

namespace {

// Nothing is put between label and value, so the label must bring its own padding and the "> ".
Row item(int y, const std::string& number, const std::string& label, const std::string& value) {
  return {y, {{white, number}, {light_cyan, label}, {white, value}}};
}

// Title, underline and the exit choice, then the items, a blank row and the
// key prompt.
Screen settings_menu(const std::string& title, const std::string& exit, std::vector<Row> items) {
  // size() counts bytes, so the underline fits only an ASCII title.
  Screen s{{{1, {{light_cyan, title}}}, {2, {{light_blue, std::string(title.size(), '~')}}}, {3, {{white, "0)"}, {light_cyan, exit}}}},
           {}};
  // items must not be empty, as back() needs an element. A last item in row 5 puts the prompt in
  // row 7.
  const int prompt_row = items.back().y + 2;
  for (Row& r : items) s.rows.push_back(std::move(r));
  s.rows.push_back({prompt_row, {{light_red, "-/\\-: "}}});
  s.cursor = {7, prompt_row};
  return s;
}

}  // namespace

Screen passwords_menu(const std::string& access_mask, const std::string& sysop_mask) {
  return settings_menu("System Operator's Passwords", " Exit",
                       {item(4, "1)", " 1st Password       > ", access_mask),
                        item(5, "2)", " 2nd Password       > ", sysop_mask)});
}

Screen paths_menu(const std::string& files, const std::string& messages) {
  return settings_menu("File/Message Paths", " Exit",
                       {item(4, "1)", " Path/Dir of Files          > ", files),
                        item(5, "2)", " Path/Dir of Messages       > ", messages)});
}

Screen modem_menu(const std::string& com_port, const std::string& baud) {
  return settings_menu("Modem Handling", "  Exit",
                       {item(4, "1)", "  Com Port                   > ", com_port),
                        item(5, "2)", "  Maximum Baud Rate          > ", baud)});
}

// Rows 6, 9, 12 and 14 are left out and so stay blank; the last item in row 15 puts the prompt in
// row 17.
Screen misc_menu(const MiscValues& v) {
  return settings_menu("Miscellaneous", "  Exit",
                       {item(4, "1)", "  Hours Between Calls        > ", v.hours),
                        item(5, "2)", "  Minutes/Time per call      > ", v.minutes),
                        item(7, "3)", "  New Users Auto-Validated   > ", v.validated),
                        item(8, "4)", "  Remote Pswrd (Staff Room)  > ", v.staff_mask),
                        item(10, "5)", "  System Operator's Handle   > ", v.handle),
                        item(11, "6)", "  Name of Complex Building   > ", v.complex),
                        item(13, "7)", "  Use QUICK-LOGIN at load-up > ", v.quick_login),
                        item(15, "8)", "  Minimum Post/Call Ratio    > ", v.ratio)});
}

namespace {

// Characters (code points) of UTF-8 text.
int characters(const std::string& text) {
  int n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
  // once.
  for (unsigned char b : text) n += (b & 0xC0) != 0x80;
  return n;
}

}  // namespace

// Each entry of lines takes one row, an empty one adding no Row, and the cursor ends just after
// the last. With first_row 20 and lines of 5 and 3 characters it stands at column 4 of row 21.
// Without lines it lands in column 1 above first_row.
Screen with_question(Screen menu, int first_row, const std::vector<std::vector<Piece>>& lines) {
  int y = first_row;
  int x = 1;
  for (const auto& line : lines) {
    x = 1;
    for (const Piece& p : line) x += characters(p.text);
    if (!line.empty()) menu.rows.push_back({y, line});
    ++y;
  }
  menu.cursor = {x, y - 1};
  return menu;
}

// Moves everything up and drops rows that leave the top: with by 3, row 4 becomes row 1 and row 3
// is gone. The cursor moves by the same amount without a lower bound.
Screen scrolled(const Screen& screen, int by) {
  Screen out{{}, {screen.cursor.x, screen.cursor.y - by}};
  for (Row row : screen.rows) {
    row.y -= by;
    if (row.y >= 1) out.rows.push_back(row);
  }
  return out;
}

}  // namespace menu_screens

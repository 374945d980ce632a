/*
 * Shows and changes the settings through four menus that are tables run by one loop. run_menu
 * draws a menu from the record, reads a key and passes the chosen item to ask, which puts the
 * answer straight into the record, so the next drawing shows it. Nothing is written to the file
 * here: leaving with 0 only returns to the caller, which holds the changed record.
 */
#include "setup/settings_menus.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys/pc_keys.h"
#include "game_files/game_file_names.h"
#include "setup/config_file.h"
#include "setup/menu_frame.h"

namespace setup {

namespace {

// Decides both how value_text shows a setting and how ask reads it, so a new kind needs a case in
// each.
enum class Answer { line, masked_line, number, one_key };

// The answer kind must suit the field: number needs a field whose number pointer is set, the other
// kinds one whose text pointer is set, since value_text and ask use that pointer without testing
// it.
struct MenuItem {
  const char* label;
  Answer answer;
  const ConfigField& field;  // what the answer sets; its maximum bounds a line answer
  bool empty_row_after;
  void (*explain)();  // lines before the question, or none
  const char* question;  // written before the prompt mark
};

struct Menu {
  const char* title;
  const char* exit_label;
  std::span<const MenuItem> items;
};

void explain_access_password() {
  console::write_line("This password can be changed at any time when running the program.");
  console::write_line();
}

void explain_sysop_password() {
  console::write_line(std::string("This password will be written into the ") + game_files::player_file_name +
                      " file and");
  console::write_line("can not be changed thereafter.");
  console::write_line();
}

void explain_quick_login() {
  console::write_line("The QUICK-LOGIN is explained in the manual.  If you are passing variables");
  console::write_line("to the command line, for example:");
  console::write_line();
  console::set_text_color(console::Colour::light_red);
  console::write_line("C:>SKARNVEL John Doe 35 1016");
  console::write_line();
  // Back to the colour set by run_menu: the rest of the text and the question after it are written
  // in it.
  console::set_text_color(console::Colour::light_cyan);
  console::write_line("Then you will want to use this QUICK-LOGIN.  If you are NOT loading up the");
  console::write_line("door with variables, then you should not be using QUICK-LOGIN.");
  console::write_line();
}

using R = ConfigRecord;

// In each menu the last item has no empty row after it: the prompt's own
// empty row follows.

constexpr MenuItem password_items[] = {
    {" 1st Password       > ", Answer::masked_line, config_field(&R::access_password), false,
     explain_access_password, "New access password  "},
    {" 2nd Password       > ", Answer::masked_line, config_field(&R::sysop_password), false,
     explain_sysop_password, "New sysop password  "},
};

constexpr MenuItem path_items[] = {
    {" Path/Dir of Files          > ", Answer::line, config_field(&R::files_path), false, nullptr,
     "Path/Dir that main files are located  "},
    {" Path/Dir of Messages       > ", Answer::line, config_field(&R::messages_path), false, nullptr,
     "Path/Dir that messages will be stored?  "},
};

constexpr MenuItem modem_items[] = {
    {"  Com Port                   > ", Answer::line, config_field(&R::com_port), false, nullptr,
     "Com Port (1016 is Com1, 760 is Com2)  "},
    {"  Maximum Baud Rate          > ", Answer::line, config_field(&R::max_baud_rate), false, nullptr,
     "Maximum Baud Rate  "},
};

constexpr MenuItem misc_items[] = {
    {"  Hours Between Calls        > ", Answer::line, config_field(&R::hours_between_calls), false, nullptr,
     "Hours between calls? (4)  "},
    {"  Minutes/Time per call      > ", Answer::number, config_field(&R::minutes_per_call), true, nullptr,
     "Minutes per caller each login? (45) "},
    {"  New Users Auto-Validated   > ", Answer::one_key, config_field(&R::new_users_validated), false, nullptr,
     "Have new users automatically validated?  "},
    {"  Remote Pswrd (Staff Room)  > ", Answer::masked_line, config_field(&R::staff_room_password), true, nullptr,
     "Password to enter Staff Room remotely?  "},
    {"  System Operator's Handle   > ", Answer::line, config_field(&R::sysop_handle), false, nullptr,
     "System Operator's name/handle?  "},
    {"  Name of Complex Building   > ", Answer::line, config_field(&R::complex_name), true, nullptr,
     "Complex/Building Name?  "},
    {"  Use QUICK-LOGIN at load-up > ", Answer::one_key, config_field(&R::quick_login), true, explain_quick_login,
     "Do you wish to use the QUICK-LOGIN procedure?  "},
    {"  Minimum Post/Call Ratio    > ", Answer::number, config_field(&R::min_post_call_ratio), false, nullptr,
     "Minimum percentage for Post/Call ratio to enter wastelands?  "},
};

constexpr Menu passwords_menu{"System Operator's Passwords", " Exit", password_items};
constexpr Menu paths_menu{"File/Message Paths", " Exit", path_items};
constexpr Menu modem_menu{"Modem Handling", "  Exit", modem_items};
constexpr Menu misc_menu{"Miscellaneous", "  Exit", misc_items};

std::string value_text(const MenuItem& item, const ConfigRecord& record) {
  switch (item.answer) {
    case Answer::number:
      return std::to_string(record.*item.field.number);
    case Answer::masked_line:
      // Shows the password's length but not its characters. The parentheses are needed, as .size()
      // would otherwise bind before .* does.
      return std::string((record.*item.field.text).size(), '*');
    case Answer::line:
    case Answer::one_key:
      break;
  }
  return record.*item.field.text;
}

void draw_settings_menu(const Menu& menu, const ConfigRecord& record) {
  // The exit row goes in first, so rows.size() is 1 when the first item is added and gives it
  // "1)", the key run_menu maps to that item. With one key per choice a menu can offer at most
  // nine items.
  std::vector<MenuRow> rows{{"0)", menu.exit_label, std::nullopt, false}};
  for (const MenuItem& item : menu.items)
    rows.push_back({std::to_string(rows.size()) + ")", item.label, value_text(item, record), item.empty_row_after});
  // No save warning is passed: its row 14 would fall between the last two items of the
  // Miscellaneous menu.
  draw_menu(menu.title, rows);
}

// Enter, LF and Ctrl-Z cannot stand inside a line of the configuration
// file: the prompt passes over them and waits for another key.
bool fits_in_config_line(unsigned char key) {
  // The loader ends a field at CR or LF and the data at Ctrl-Z. A CR saved as the QUICK-LOGIN
  // answer would read back as two empty lines and push each later field one line down; a Ctrl-Z
  // would leave the later fields empty or 0.
  return key != console::key::enter && key != console::key::line_feed && key != console::key::ctrl_z;
}

unsigned char read_one_key_answer() {
  for (;;) {
    unsigned char key = console::read_key();
    if (fits_in_config_line(key)) return key;
  }
}

void ask(const MenuItem& item, ConfigRecord& record) {
  if (item.explain != nullptr) item.explain();
  write_prompt(item.question);
  console::set_text_color(console::Colour::white);
  switch (item.answer) {
    case Answer::line:
    case Answer::masked_line:
      // The answer replaces the old text whole. The maximum is the one the loader cuts the field
      // at, so what is kept here is read back in full.
      record.*item.field.text = console::read_line(static_cast<int>(item.field.max), item.answer == Answer::masked_line);
      break;
    case Answer::number:
      // An answer that is no whole number ends the program with nothing saved, so earlier changes
      // are lost too.
      record.*item.field.number = console::read_number();
      break;
    case Answer::one_key:
      record.*item.field.text = std::string(1, static_cast<char>(read_one_key_answer()));
      break;
  }
}

void run_menu(const Menu& menu, ConfigRecord& record) {
  for (;;) {
    draw_settings_menu(menu, record);
    unsigned char key = console::read_key();
    console::write_line();
    console::write_line();
    console::set_text_color(console::Colour::light_cyan);
    // The first test keeps the index from going below 0. With two items, '2' gives index 1 and is
    // asked, while '3' gives 2 and only redraws the menu.
    if (key >= '1' && key - '1' < static_cast<int>(menu.items.size())) ask(menu.items[key - '1'], record);
    if (key == '0') return;
  }
}

}  // namespace

void run_passwords_menu(ConfigRecord& record) { run_menu(passwords_menu, record); }
void run_paths_menu(ConfigRecord& record) { run_menu(paths_menu, record); }
void run_modem_menu(ConfigRecord& record) { run_menu(modem_menu, record); }
void run_misc_menu(ConfigRecord& record) { run_menu(misc_menu, record); }

}  // namespace setup

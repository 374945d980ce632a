/*
 * Runs a setup session from load to save. run_setup loads the file into one record, which the main
 * menu and the settings menus change in place, and writes it back only once the main menu returns.
 * The save warning is worked out once, from what the load found, and shown on the title and the
 * main menu; it blocks nothing, as the save is tried in either case. A save that fails for good
 * ends the program, so the completion screen means that the file was written.
 */
#include "setup/screens.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "game_files/game_file_names.h"
#include "setup/config_file.h"
#include "setup/menu_frame.h"
#include "setup/settings_menus.h"

namespace setup {

namespace {

using console::Colour;
using console::set_text_color;

// draw_main_menu numbers the table by position and dispatch picks by the same position, so moving
// an entry moves its key and its action together.
struct MainMenuChoice {
  const char* label;
  void (*run)(ConfigRecord& record);
};

// Keys "1" to "4" in order; "0" leaves.
constexpr MainMenuChoice main_menu_choices[] = {
    {" Sysop Passwords", run_passwords_menu},
    {" Path of Files", run_paths_menu},
    {" Modem Config", run_modem_menu},
    {" Miscellaneous", run_misc_menu},
};

void draw_main_menu(std::string_view save_warning) {
  std::vector<MenuRow> rows;
  for (const MainMenuChoice& choice : main_menu_choices)
    rows.push_back({std::to_string(rows.size() + 1) + ")", choice.label, std::nullopt, false});
  rows.back().empty_row_after = true;
  rows.push_back({"0)", " Exit", std::nullopt, false});
  draw_menu("Skarnvel Configuration", rows, save_warning);
}

void show_missing_file_message() {
  console::clear_screen();
  set_text_color(Colour::light_red);
  console::write_line_unchecked(std::string(game_files::config_file_name) +
                                " not found in current directory.  Copy from original diskette.");
  console::write_line_unchecked();
}

// The game's title on a cleared screen. A failure met while reading the
// file is reported here, where the title would have stood.
void write_game_title(const ReadFailure& failure = {}) {
  console::clear_screen();
  set_text_color(Colour::light_red);
  console::goto_xy(29, 9);
  // run_time_error does not return, so a record read only in part never reaches the menus or the
  // save.
  if (failure.error != 0) console::run_time_error(failure.error, failure.reason);
  console::write_line(game_files::game_title);
}

void dispatch(unsigned char choice, ConfigRecord& record) {
  // Key '1' gives 0 and '4' gives 3; '0' gives -1 and, like other keys outside that range, runs
  // nothing.
  const int index = choice - '1';
  if (index >= 0 && index < static_cast<int>(std::size(main_menu_choices))) main_menu_choices[index].run(record);
}

// The heading under the game's title: text from column x of row 11, in
// light cyan, and below it a light blue line of tildes as long as the text.
void write_heading(int x, std::string_view text) {
  console::goto_xy(x, 11);
  set_text_color(Colour::light_cyan);
  console::write_line(text);
  set_text_color(Colour::light_blue);
  console::goto_xy(x, 12);
  console::write_line(std::string(text.size(), '~'));
}

}  // namespace

std::string save_warning(const std::string& path, game_files::Cause refusal) {
  switch (refusal) {
    case game_files::Cause::read_only:
      return path + " is read-only: changes cannot be saved.";
    case game_files::Cause::owner_not_given:
      return path + " is another user's: changes cannot be saved.";
    case game_files::Cause::group_not_given:
      return path + " is of another group: changes cannot be saved.";
    case game_files::Cause::folder_not_writable:
      return path + "'s folder is read-only: changes cannot be saved.";
    default:
      return "";
  }
}

void show_title_screen(const ReadFailure& failure, const std::string& warning) {
  write_game_title(failure);
  write_heading(21, "Configuration Set-Up for Version 1.0");
  write_save_warning(21, warning);
  console::goto_xy(console::screen_columns, console::screen_rows);
  console::read_key();
}

void run_main_menu(ConfigRecord& record, const std::string& save_warning) {
  for (;;) {
    // Drawn again on every turn, since a settings menu leaves its own screen behind.
    draw_main_menu(save_warning);
    unsigned char choice = console::read_key();
    console::write_line();
    dispatch(choice, record);
    if (choice == '0') return;
  }
}

bool ask_to_save_again(const std::string& path, game_files::Passing cause) {
  // Must be taken before the question is written, or the restored screen would still show it.
  const console::Screen before = console::screen();
  const std::string what =
      cause == game_files::Passing::file_held ? console::printable(path) + " is in use" : "The disk is full";
  console::goto_xy(1, console::screen_rows);
  console::write_text(what + ". R: try again, any other key: leave without saving");
  // The end of the keys comes back as a value here instead of ending the program, and counts as a
  // no; save_config then reports the failure that led to the question.
  const int key = console::read_key_or_end();
  console::restore_screen(before);
  return key == 'R' || key == 'r';
}

void show_completion_screen() {
  write_game_title();
  write_heading(24, "Configuration Set-Up Complete");
  console::write_line();
}

void run_setup() {
  LoadedConfig loaded = load_config();
  if (!loaded.found) {
    show_missing_file_message();
    return;
  }
  const std::string warning = save_warning(loaded.source.path, loaded.save_refusal);
  show_title_screen(loaded.failure, warning);
  console::clear_screen();
  run_main_menu(loaded.record, warning);
  save_config(loaded.source, loaded.record, ask_to_save_again);
  show_completion_screen();
}

}  // namespace setup

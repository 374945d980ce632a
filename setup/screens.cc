#include "setup/screens.h"

#include <iterator>
#include <string>
#include <string_view>

#include "console/console.h"
#include "setup/config_file.h"
#include "setup/settings_menus.h"

namespace setup {

namespace {

struct ColourName {
  const char* name;
  int colour;
};

constexpr ColourName colour_names[] = {
    {"R", 4}, {"LR", 12}, {"B", 1}, {"LB", 9}, {"W", 15}, {"Y", 14}, {"C", 3}, {"LC", 11},
};

struct MainMenuChoice {
  const char* key_text;
  const char* label;
  void (*run)();
};

constexpr MainMenuChoice main_menu_choices[] = {
    {"1)", " Sysop Passwords", run_passwords_menu},
    {"2)", " Path of Files", run_paths_menu},
    {"3)", " Modem Config", run_modem_menu},
    {"4)", " Miscellaneous", run_misc_menu},
};

void write_game_title() {
  console::clear_screen();
  set_color_by_name("LR");
  console::goto_xy(29, 9);
  console::write_line("Vornaheim: Skarnvel");
}

void draw_main_menu() {
  console::clear_screen();
  set_color_by_name("LC");
  console::write_line("Skarnvel Configuration");
  set_color_by_name("LB");
  console::write_line(std::string(22, '~'));
  for (const MainMenuChoice& choice : main_menu_choices) {
    set_color_by_name("W");
    console::write_text(choice.key_text);
    set_color_by_name("LC");
    console::write_line(choice.label);
  }
  console::write_line();
  set_color_by_name("W");
  console::write_text("0)");
  set_color_by_name("LC");
  console::write_line(" Exit");
  console::write_line();
  set_color_by_name("LR");
  console::write_text("-/\\-: ");
  set_color_by_name("W");
}

void dispatch(unsigned char choice) {
  const int index = choice - '1';
  if (index >= 0 && index < static_cast<int>(std::size(main_menu_choices))) main_menu_choices[index].run();
}

// The heading under the game's title: text from column x of row 11, in
// light cyan, and below it a light blue line of tildes as long as the text.
void write_heading(int x, std::string_view text) {
  console::goto_xy(x, 11);
  set_color_by_name("LC");
  console::write_line(text);
  set_color_by_name("LB");
  console::goto_xy(x, 12);
  console::write_line(std::string(text.size(), '~'));
}

}  // namespace

void set_color_by_name(std::string_view name) {
  name = name.substr(0, 2);
  for (const ColourName& entry : colour_names)
    if (name == entry.name) {
      console::set_text_color(entry.colour);
      return;
    }
}

void show_title_screen() {
  write_game_title();
  write_heading(21, "Configuration Set-Up for Version 1.0");
  console::goto_xy(80, 25);
  console::read_key();
}

void run_main_menu() {
  for (;;) {
    draw_main_menu();
    unsigned char choice = console::read_key();
    console::write_line();
    dispatch(choice);
    if (choice == '0') return;
  }
}

void show_completion_screen() {
  write_game_title();
  write_heading(24, "Configuration Set-Up Complete");
  console::write_line();
}

void run_setup() {
  load_config();
  show_title_screen();
  console::clear_screen();
  run_main_menu();
  save_config();
  show_completion_screen();
}

}  // namespace setup

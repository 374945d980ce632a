// The frame of setup: colour names, the title, main menu and completion
// screens.
#pragma once

#include <string_view>

namespace setup {

// Selects the colour of a name of the colour-name table ("LR", "LC", ...);
// only the first two characters count; any other name changes nothing.
void set_color_by_name(std::string_view name);

void show_title_screen();       // draws the title and waits for one key
void run_main_menu();           // returns when the sysop presses "0"
void show_completion_screen();  // draws the completion screen

// The whole program after the console is started: load, title, menus,
// save, completion.
void run_setup();

}  // namespace setup

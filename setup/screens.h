// The screens of setup around the settings menus: the missing-file message,
// the title, the main menu and the completion screen.
#pragma once

namespace setup {

struct ConfigRecord;

void show_title_screen();                   // draws the title and waits for one key
void run_main_menu(ConfigRecord& record);   // returns when the sysop presses "0"
void show_completion_screen();              // draws the completion screen

// The whole program after the console is started: load, title, menus,
// save, completion.
void run_setup();

}  // namespace setup

// The screens of setup around the settings menus: the missing-file message,
// the title, the main menu and the completion screen.
#pragma once

namespace setup {

struct ConfigRecord;
struct ReadFailure;

// Draws the title and waits for one key; a failure left by reading the file
// ends the program there instead.
void show_title_screen(const ReadFailure& failure);
void run_main_menu(ConfigRecord& record);   // returns when the sysop presses "0"
void show_completion_screen();              // draws the completion screen

// The whole program after the console is started: load, title, menus,
// save, completion.
void run_setup();

}  // namespace setup

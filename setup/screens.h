// The screens of setup around the settings menus: the missing-file message,
// the title, the main menu and the completion screen.
#pragma once

#include <string>

#include "game_files/game_file.h"

namespace setup {

struct ConfigRecord;
struct ReadFailure;

// Draws the title and waits for one key; a failure left by reading the file
// ends the program there instead. A save_warning (empty for none) stands
// under the heading.
void show_title_screen(const ReadFailure& failure, const std::string& save_warning = {});

// The title screen's line when a save of the file at path would be refused
// for that cause, at most 59 characters; empty when none is known.
std::string save_warning(const std::string& path, game_files::Cause refusal);
// Returns when the sysop presses "0"; a save_warning (empty for none)
// stands on row 14 of every turn, as on the title.
void run_main_menu(ConfigRecord& record, const std::string& save_warning = {});
void show_completion_screen();              // draws the completion screen

// Asks on row 25, in the colour set, whether to save again after a failure
// that may pass: true for R or r; false for any other key or the end of the
// keys, the screen then as it was before the question.
bool ask_to_save_again(const std::string& path, game_files::Passing cause);

// The whole program after the console is started: load, title, menus,
// save, completion.
void run_setup();

}  // namespace setup

// The four settings menus, reached from the main menu with "1" to "4".
// Each edits fields of setup::config in place and returns on "0".
#pragma once

namespace setup {

void run_passwords_menu();
void run_paths_menu();
void run_modem_menu();
void run_misc_menu();

}  // namespace setup

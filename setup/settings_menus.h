// The four settings menus, reached from the main menu with "1" to "4".
// Each edits fields of the record in place and returns on "0".
#pragma once

namespace setup {

struct ConfigRecord;

void run_passwords_menu(ConfigRecord& record);
void run_paths_menu(ConfigRecord& record);
void run_modem_menu(ConfigRecord& record);
void run_misc_menu(ConfigRecord& record);

}  // namespace setup

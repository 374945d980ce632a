// setup: edits the game's configuration file CONFIG10.VZ in the current
// folder. "--help" and "--version" only print; other arguments are ignored.
#include "console/command_line.h"
#include "console/console.h"
#include "setup/screens.h"

namespace {

std::string usage(const std::string& name) {
  return "Usage: " + name + " [--help | --version]\n"
         "\n"
         "Edits the game's configuration file CONFIG10.VZ in the current folder, so\n"
         "run it in the game's folder. It reads CONFIG10.VZ at the start, shows the\n"
         "settings in four menus on an 80x25 screen, and writes the file back when\n"
         "you leave the main menu with 0. Other arguments are ignored.\n"
         "\n"
         "Exit status:\n"
         "  0      saved, or CONFIG10.VZ not found\n"
         "  13     access denied (5 on Windows): a read-only file, another account's\n"
         "         file, or a link that is not followed (the old file is kept)\n"
         "  25     the terminal cannot show the screens (TERM=dumb): nothing done\n"
         "  101    the disk is full (the old file is kept)\n"
         "  106    an answer or a number line is not a whole number (nothing saved)\n"
         "  255    Ctrl-C or the end of the keys (nothing saved)\n"
         "  other  the system's error number, as in \"Runtime error NNN\"\n"
         "\n"
         "Manual: man skarnvel-setup (package); skarnvel-setup.1 (Linux archive)\n"
         "or SETUP.TXT (Windows ZIP) beside the program.\n";
}

}  // namespace

int main(int argc, char** argv) {
  return console::program_main(
      argc, argv,
      {.default_name = "setup", .version = TOOLS_VERSION, .copyright = TOOLS_COPYRIGHT, .licence = TOOLS_LICENCE,
       .usage = usage, .program = setup::run_setup});
}

// bulletin: writes the top-ten bulletin VZBG10.TXT from the player file
// USERFILE.VZ in the current folder. "--help" and "--version" only print;
// other arguments are ignored.
#include "bulletin/run_bulletin.h"
#include "console/command_line.h"
#include "console/console.h"

namespace {

std::string usage(const std::string& name) {
  return "Usage: " + name + " [--help | --version]\n"
         "\n"
         "Writes the top-ten bulletin VZBG10.TXT from the game's player file\n"
         "USERFILE.VZ, both in the current folder, so run it in the game's folder\n"
         "(for example from the board's nightly event). It asks nothing. Other\n"
         "arguments are ignored.\n"
         "\n"
         "Exit status:\n"
         "  0      bulletin written, or USERFILE.VZ not found\n"
         "  13     access denied (5 on Windows): an unreadable or read-only file,\n"
         "         another account's file, or a link that is not followed (the old\n"
         "         bulletin is kept)\n"
         "  100    USERFILE.VZ is shorter than 200 records (no bulletin written)\n"
         "  101    the disk is full (the old bulletin is kept)\n"
         "  255    Ctrl-C (the old bulletin is kept)\n"
         "  other  the system's error number, as in \"Runtime error NNN\"\n"
         "\n"
         "Manual: man skarnvel-bulletin (package); skarnvel-bulletin.1 (Linux\n"
         "archive)"
         " or BULLETIN.TXT (Windows ZIP) beside the program.\n";
}

}  // namespace

int main(int argc, char** argv) {
  return console::program_main(
      argc, argv,
      {.default_name = "bulletin", .version = TOOLS_VERSION, .copyright = TOOLS_COPYRIGHT, .licence = TOOLS_LICENCE,
       .usage = usage, .program = bulletin::run_bulletin, .keys = console::KeyInput::none});
}

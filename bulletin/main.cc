// bulletin: writes the top-ten bulletin VZBG10.TXT from the player file
// USERFILE.VZ in the current folder, and with "--ansi" its colour form
// VZBG10.ANS too. "--help" and "--version" only print; other arguments are
// ignored.
#include "bulletin/run_bulletin.h"
#include "console/command_line.h"
#include "console/console.h"

namespace {

std::string usage(const std::string& name) {
  return "Usage: " + name + " [--ansi | --help | --version]\n"
         "\n"
         "Writes the top-ten bulletin VZBG10.TXT from the game's player file\n"
         "USERFILE.VZ, both in the current folder, so run it in the game's folder\n"
         "(for example from the board's nightly event). It asks nothing. Other\n"
         "arguments are ignored.\n"
         "\n"
         "  --ansi  also write VZBG10.ANS, the same bulletin in colour for callers\n"
         "          with ANSI terminals, after VZBG10.TXT; point the board's\n"
         "          bulletin menu at the base name VZBG10 to offer both\n"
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
         "When VZBG10.ANS fails, VZBG10.TXT is already the new one and the old\n"
         "VZBG10.ANS is kept; the status is that of the failure.\n"
         "\n"
         "Manual: man skarnvel-bulletin (package); skarnvel-bulletin.1 (Linux\n"
         "archive)"
         " or BULLETIN.TXT (Windows ZIP) beside the program.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const bulletin::Bulletins bulletins = bulletin::bulletins_of(argc, argv);
  return console::program_main(argc, argv,
                               {.default_name = "bulletin",
                                .version = TOOLS_VERSION,
                                .copyright = TOOLS_COPYRIGHT,
                                .licence = TOOLS_LICENCE,
                                .usage = usage,
                                .program = [bulletins] { bulletin::run_bulletin(bulletins); },
                                .keys = console::KeyInput::none});
}

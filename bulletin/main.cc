// bulletin: writes the top-ten bulletin VZBG10.TXT from the player file
// USERFILE.VZ in the current folder, and with "--ansi" its colour form
// VZBG10.ANS too. "--help" and "--version" only print; other arguments are
// ignored.
#include "bulletin/exit_statuses.h"
#include "bulletin/run_bulletin.h"
#include "console/command_line.h"
#include "console/console.h"
#include "console/terminal.h"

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
         "\n" +
         console::exit_status_text(bulletin::exit_statuses, console::terminal::on_windows()) +
         "When VZBG10.ANS fails, VZBG10.TXT is already the new one and the old\n"
         "VZBG10.ANS is kept; the status is that of the failure.\n"
         "\n" +
         console::manual_text("bulletin", console::terminal::on_windows());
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

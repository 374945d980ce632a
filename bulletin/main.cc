// bulletin: writes the top-ten bulletin VZBG10.TXT from the player file
// USERFILE.VZ in the current folder. "--help" and "--version" only print;
// other arguments are ignored.
#include "bulletin/run_bulletin.h"
#include "console/command_line.h"
#include "console/console.h"
#include "console/terminal.h"
#include "bulletin/exit_statuses.h"

namespace {

std::string usage(const std::string& name) {
  return "Usage: " + name + " [--help | --version]\n"
         "\n"
         "Writes the top-ten bulletin VZBG10.TXT from the game's player file\n"
         "USERFILE.VZ, both in the current folder, so run it in the game's folder\n"
         "(for example from the board's nightly event). It asks nothing. Other\n"
         "arguments are ignored.\n"
         "\n" +
         console::exit_status_text(bulletin::exit_statuses, console::terminal::on_windows()) + "\n" +
         console::manual_text("bulletin", console::terminal::on_windows());
}

}  // namespace

int main(int argc, char** argv) {
  return console::program_main(
      argc, argv,
      {.default_name = "bulletin", .version = TOOLS_VERSION, .copyright = TOOLS_COPYRIGHT, .licence = TOOLS_LICENCE,
       .usage = usage, .program = bulletin::run_bulletin, .keys = console::KeyInput::none});
}

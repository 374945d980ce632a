// setup: edits the game's configuration file CONFIG10.VZ in the current
// folder. "--help" and "--version" only print.
#include "console/frame/command_line.h"
#include "console/console.h"
#include "setup/exit_statuses.h"
#include "setup/screens.h"

namespace {

// The text is built when called: the statuses come from the exit_statuses table, and both it and
// the manual text are chosen by on_windows(), so a row changed in that table changes the help too.
std::string usage(const std::string& name) {
  return "Usage: " + name + " [--help | --version]\n"
         "\n"
         "Edits the game's configuration file CONFIG10.VZ in the current folder, so\n"
         "run it in the game's folder. It reads CONFIG10.VZ at the start, shows the\n"
         "settings in four menus on an 80x25 screen, and writes the file back when\n"
         "you leave the main menu with 0. An argument written as an option (none\n"
         "but these) is named on standard error and the run goes on; other\n"
         "arguments are ignored.\n"
         "\n" +
         console::exit_status_text(setup::exit_statuses, console::on_windows()) + "\n" +
         console::manual_text("setup", console::on_windows());
}

}  // namespace

int main(int argc, char** argv) {
  // run_setup returns nothing, so no status comes back through it: a failed load or save ends the
  // program inside run_time_error. The number handed to program is ignored.
  return console::program_main(
      argc, argv,
      {.default_name = "setup", .version = TOOLS_VERSION, .copyright = TOOLS_COPYRIGHT, .licence = TOOLS_LICENCE,
       .usage = usage, .program = [](std::uint32_t) { setup::run_setup(); }});
}

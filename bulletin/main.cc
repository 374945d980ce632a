// bulletin: writes the top-ten bulletin VZBG10.TXT from the player file
// USERFILE.VZ in the current folder, with "--ansi" its plain copy VZBG10.ASC
// and its colour form VZBG10.ANS too, and with "--html" its web page
// VZBG10.HTM. "--help" and "--version" only print.
#include "bulletin/exit_statuses.h"
#include "bulletin/run_bulletin.h"
#include "console/frame/command_line.h"
#include "console/console.h"

namespace {

// Builds the help text around the given program name. The statuses come from the exit_statuses
// table, for the system on_windows reports, so a new row there shows here without an edit. The
// options and the order of the files are fixed text, to be kept in step by hand with
// write_bulletin, which replaces VZBG10.TXT first, then the .ASC, the .ANS and the .HTM.
std::string usage(const std::string& name) {
  return "Usage: " + name + " [--ansi] [--html] [--help | --version]\n"
         "\n"
         "Writes the top-ten bulletin VZBG10.TXT from the game's player file\n"
         "USERFILE.VZ, both in the current folder, so run it in the game's folder\n"
         "(for example from the board's nightly event). It asks nothing. Options\n"
         "count wherever they stand; an argument written as an option that is none\n"
         "is named on standard error and the run goes on. Other arguments are\n"
         "ignored.\n"
         "\n"
         "  --ansi  also write, after VZBG10.TXT, VZBG10.ASC for callers without\n"
         "          ANSI and VZBG10.ANS, the same bulletin in colour, for callers\n"
         "          with ANSI terminals; point the board's bulletin menu at the\n"
         "          base name VZBG10 to offer both\n"
         "  --html  also write VZBG10.HTM, the bulletin as a page for the board's\n"
         "          web site, last\n"
         "\n" +
         console::exit_status_text(bulletin::exit_statuses, console::on_windows()) +
         "When VZBG10.ASC, VZBG10.ANS or VZBG10.HTM fails, the files before it are\n"
         "already the new ones, and it and those after it the old ones; the status\n"
         "is that of the failure.\n"
         "\n" +
         console::manual_text("bulletin", console::on_windows());
}

}  // namespace

// Hands the whole run to program_main and returns its result as the exit status. usage goes in as
// a function, so its text is built with the name its caller supplies. The designated initializers
// must keep the order in which the struct declares its members, or this does not compile.
int main(int argc, char** argv) {
  return console::program_main(argc, argv,
                               {.default_name = "bulletin",
                                .version = TOOLS_VERSION,
                                .copyright = TOOLS_COPYRIGHT,
                                .licence = TOOLS_LICENCE,
                                .usage = usage,
                                .program =
                                    [](std::uint32_t chosen) {
                                      // The chosen options become Bulletins flags here, so
                                      // run_bulletin never handles the raw option value.
                                      bulletin::run_bulletin(bulletin::bulletins_of(chosen));
                                    },
                                .keys = console::KeyInput::none,
                                .options = bulletin::options});
}

/*
 * Decides from the first argument whether a program does its work or only prints a text about
 * itself, and turns the outcome into the exit status.
 */
#include "console/command_line.h"

#include <cerrno>
#include <cstdio>

#include "console/console.h"
#include "console/terminal.h"
#include "game_files/error_numbers.h"

namespace console {

Command command_of(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return Command::run;
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h" || terminal::is_help_switch(first)) return Command::help;
  if (first == "--version") return Command::version;
  return Command::run;
}

int program_main(int argc, const char* const* argv, const ProgramInfo& info) {
  const bool named = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
  // Set before the switch, because the usage, the version and print_text's error line all use the
  // name.
  set_program_name(named ? argv[0] : info.default_name);
  switch (command_of(argc, argv)) {
    case Command::help:
      return print_text(info.usage(program_name()));
    case Command::version:
      return print_text(program_name() + " " + info.version + "\n" + info.copyright + "\n" + info.licence +
                        ": free to use, copy, change and share. There is NO WARRANTY.\n");
    case Command::run:
      break;
  }
  return run(info.program, info.keys);
}

int print_text(std::string_view text) {
  // Cleared so that an error left by an earlier call is not taken for the reason of this one.
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // Buffered text may fail only when flushed; the flush comes first in the condition so that it
  // runs even after a short write.
  written = std::fflush(stdout) == 0 && written;
  if (written) return 0;
  // A failure that leaves errno at 0 counts as a short write, so it cannot return the success
  // status.
  const int status = errno == ENOSPC ? game_files::error::short_write : errno != 0 ? errno : game_files::error::short_write;
  terminal::write_error_line(program_name() + ": standard output: " + error_text(status));
  return status;
}

}  // namespace console

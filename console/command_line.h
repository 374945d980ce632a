// What the command line asks of a program: its work, or only its usage or
// version. Only the first argument counts; any other is ignored, so a
// board's event line that passes one keeps working.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

enum class Command { run, help, version };

// "--help" or "-h" (and the platform's own switch, "/?" on Windows) asks
// for the usage, "--version" for the version.
Command command_of(int argc, const char* const* argv);

// What a program's main does: takes its name from argv[0] (default_name
// when there is none), prints the usage or the version (with the copyright
// and the licence) when the command line asks for them, and otherwise runs
// program on the console.
struct ProgramInfo {
  const char* default_name;
  const char* version;
  const char* copyright;  // the licence's copyright line
  const char* licence;    // the licence's name
  std::string (*usage)(const std::string& name);
  std::function<void()> program;
  KeyInput keys = KeyInput::read;
};
int program_main(int argc, const char* const* argv, const ProgramInfo& info);

// Writes text on standard output, outside the console. Returns the exit
// status: 0, 101 when the disk is full, or the system's error number.
int print_text(std::string_view text);

}  // namespace console

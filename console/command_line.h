// What the command line asks of a program: its work, or only its usage or
// version. Only the first argument counts; any other is ignored, so a
// board's event line that passes one keeps working.
#pragma once

#include <string_view>

namespace console {

enum class Command { run, help, version };

// "--help" or "-h" (and the platform's own switch, "/?" on Windows) asks
// for the usage, "--version" for the version.
Command command_of(int argc, const char* const* argv);

// Writes text on standard output, outside the console. Returns the exit
// status: 0, 101 when the disk is full, or the system's error number.
int print_text(std::string_view text);

}  // namespace console

// What the command line asks of a program: its work, with the options it
// names, or only its usage or version. Options count wherever they stand;
// an argument written as an option that is none is named on standard error
// and the run goes on, and any other argument is ignored, so a board's event
// line that passes its own (a node number, a drop file) keeps working.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

enum class Command { run, help, version };

// What the arguments after argv[0] hold. "--help" or "-h" asks for the
// usage and "--version" for the version; the first of them wins wherever it
// stands. "--NAME" chooses the program's option NAME. On Windows "/" begins
// an option too, names match in any case, and "/?", "-?" and "/h" ask for
// the usage as well.
struct CommandLine {
  Command command = Command::run;
  std::uint32_t chosen = 0;              // bit i set: options[i] was given
  std::vector<std::string> not_options;  // arguments written as options that are none
};
CommandLine read_command_line(int argc, const char* const* argv, std::span<const std::string_view> options,
                              bool windows);

// The line that names an argument that is no option, with the options there
// are: "bulletin: --ANSI is not an option (options: --ansi, --html, --help,
// --version); the run goes on". Control bytes of the argument show as '?'.
std::string not_an_option_line(std::string_view program, std::string_view argument,
                               std::span<const std::string_view> options);

// What a program's main does: takes its name from argv[0] (default_name
// when there is none), prints the usage or the version (with the copyright
// and the licence) when the command line asks for them, and otherwise names
// each argument that is no option on standard error and runs program on the
// console with the options chosen.
struct ProgramInfo {
  const char* default_name;
  const char* version;
  const char* copyright;  // the licence's copyright line
  const char* licence;    // the licence's name
  std::string (*usage)(const std::string& name);
  std::function<void(std::uint32_t chosen)> program;
  KeyInput keys = KeyInput::read;
  std::span<const std::string_view> options = {};  // the program's own, without "--"
};
int program_main(int argc, const char* const* argv, const ProgramInfo& info);

// Writes text on standard output, outside the console. Returns the exit
// status: 0, 101 when the disk is full, or the system's error number.
int print_text(std::string_view text);

}  // namespace console

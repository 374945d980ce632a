/*
 * Turns the arguments into either a text on standard output or a run of the program.
 * read_command_line sorts them into a command, option bits and a list of unknown options;
 * program_main then prints the usage or version and returns, or hands the bits and one notice per
 * unknown option to run. The program's name is set before anything else, because the usage, the
 * version, the notices and the error line carry it.
 */
#include "console/frame/command_line.h"

#include <cerrno>
#include <cstdio>

#include "console/console.h"
#include "console/keys/pc_keys.h"
#include "console/terminals/terminal.h"
#include "game_files/error_numbers.h"

namespace console {
namespace {

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// The name after "--" (or "/" on Windows), in lower case on Windows; empty
// for an argument that is written otherwise.
std::string option_name(std::string_view argument, bool windows) {
  std::string_view name;
  if (argument.starts_with("--")) name = argument.substr(2);
  else if (windows && argument.starts_with("/")) name = argument.substr(1);
  return windows ? lower_case(name) : std::string(name);
}

// Command::run here means only that the argument asks for neither text; the caller then tries it
// as an option.
Command information_switch(std::string_view argument, bool windows) {
  const std::string name = option_name(argument, windows);
  const std::string whole = windows ? lower_case(argument) : std::string(argument);
  if (name == "help" || whole == "-h" || (windows && (whole == "/?" || whole == "-?" || whole == "/h")))
    return Command::help;
  if (name == "version") return Command::version;
  return Command::run;
}

bool written_as_option(std::string_view argument, bool windows) {
  return argument.starts_with("-") || (windows && argument.starts_with("/"));
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv, std::span<const std::string_view> options,
                              bool windows) {
  CommandLine line;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    const Command command = information_switch(argument, windows);
    if (command != Command::run) {
      // Only the first request is kept, so "--version --help" prints the version.
      if (line.command == Command::run) line.command = command;
      continue;
    }
    const std::string name = option_name(argument, windows);
    bool known = false;
    // A plain word and a bare "--" both have an empty name and match nothing, but "--" is still
    // listed below because it begins with "-".
    for (std::size_t o = 0; o < options.size() && !name.empty(); ++o) {
      if (name != options[o]) continue;
      // The position in options gives the bit: the third name sets 1 << 2 = 4. The mask has 32
      // bits, so options must hold no more than 32 names.
      line.chosen |= std::uint32_t{1} << o;
      known = true;
    }
    if (!known && written_as_option(argument, windows)) line.not_options.emplace_back(argument);
  }
  return line;
}

std::string not_an_option_line(std::string_view program, std::string_view argument,
                               std::span<const std::string_view> options) {
  std::string line = std::string(program) + ": ";
  for (const char c : argument) line += is_control_byte(static_cast<unsigned char>(c)) ? '?' : c;
  line += " is not an option (options: ";
  for (const std::string_view option : options) line += "--" + std::string(option) + ", ";
  return line + "--help, --version); the run goes on";
}

int program_main(int argc, const char* const* argv, const ProgramInfo& info) {
  const bool named = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
  set_program_name(named ? argv[0] : info.default_name);
  const CommandLine line = read_command_line(argc, argv, info.options, terminal::on_windows());
  switch (line.command) {
    case Command::help:
      return print_text(info.usage(program_name()));
    case Command::version:
      return print_text(program_name() + " " + info.version + "\n" + info.copyright + "\n" + info.licence +
                        ": free to use, copy, change and share. There is NO WARRANTY.\n");
    case Command::run:
      break;
  }
  std::vector<std::string> notices;
  for (const std::string& argument : line.not_options)
    notices.push_back(not_an_option_line(program_name(), argument, info.options));
  const std::uint32_t chosen = line.chosen;
  return run([&info, chosen] { info.program(chosen); }, info.keys, notices);
}

int print_text(std::string_view text) {
  // Cleared so that a value left by an earlier call is not taken below for the cause of this
  // failure.
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush stands on the left of && so that it runs even after a short write; buffered bytes
  // may meet a full disk only here.
  written = std::fflush(stdout) == 0 && written;
  if (written) return 0;
  // A failure that left errno at 0 also counts as short_write, so a failed write does not return
  // 0, the status of success.
  const int status = errno == ENOSPC ? game_files::error::short_write : errno != 0 ? errno : game_files::error::short_write;
  terminal::write_error_line(program_name() + ": standard output: " + error_text(status));
  return status;
}

}  // namespace console

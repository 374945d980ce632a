/*
 * Feeds made-up argument lists to read_command_line, by POSIX or Windows rules as a flag says, and
 * checks the command it settles on, the options chosen as bits and the arguments it reports as no
 * options. The wording of the report, from not_an_option_line, is checked apart from that. Both
 * use the same short table of options, whose order decides the bits.
 */
#include "console/frame/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::Command;

// An option's place in this table is its bit in chosen: ansi gives 1, html gives 2, both give 3,
// and a repeated option adds nothing.
constexpr std::string_view options[] = {"ansi", "html"};

// Lays the arguments out as main gets them: the program's name first and a null pointer last that
// the count leaves out, so {"--ansi"} makes three pointers and a count of 2. The pointers lead
// into args and hold only until the return.
console::CommandLine read(std::vector<std::string> args, bool windows) {
  std::vector<const char*> argv{"bulletin"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return console::read_command_line(static_cast<int>(args.size() + 1), argv.data(), options, windows);
}

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

// Options in any position and together; the information switches win
// wherever they stand, the first of them; what is written as an option and
// is none is listed, anything else ignored. Windows takes "/" and any case.
TEST(ReadCommandLine, FindsOptionsAnywhereAndListsWhatIsNone) {
  struct Case {
    std::vector<std::string> args;
    bool windows;
    Command command;
    std::uint32_t chosen;
    std::vector<std::string> not_options;
  };
  // An information switch does not stop the reading: "--ansi --help" still has bit 1 set, and "-x
  // --version" still lists "-x". "/ansi" is passed over like a path without the Windows rules, but
  // there "/x" is listed.
  const Case cases[] = {
      {{}, false, Command::run, 0, {}},
      {{"--ansi"}, false, Command::run, 1, {}},
      {{"--html"}, false, Command::run, 2, {}},
      {{"--ansi", "--html"}, false, Command::run, 3, {}},
      {{"--html", "--ansi", "--html"}, false, Command::run, 3, {}},
      {{"7", "/var/bbs/node7/door.sys", "--ansi"}, false, Command::run, 1, {}},
      {{"--ansi", "--help"}, false, Command::help, 1, {}},
      {{"now", "-h"}, false, Command::help, 0, {}},
      {{"-x", "--version"}, false, Command::version, 0, {"-x"}},
      {{"--version", "--help"}, false, Command::version, 0, {}},
      {{"--ANSI", "-a", "--ansi=yes", "-", "--"}, false, Command::run, 0, {"--ANSI", "-a", "--ansi=yes", "-", "--"}},
      {{"/ansi", "/?", "/HELP", "--HELP"}, false, Command::run, 0, {"--HELP"}},
      {{"/ansi"}, true, Command::run, 1, {}},
      {{"/HTML", "--Ansi"}, true, Command::run, 3, {}},
      {{"/ansi", "/?"}, true, Command::help, 1, {}},
      {{"-?"}, true, Command::help, 0, {}},
      {{"/H"}, true, Command::help, 0, {}},
      {{"/Help"}, true, Command::help, 0, {}},
      {{"--HELP"}, true, Command::help, 0, {}},
      {{"/VERSION"}, true, Command::version, 0, {}},
      {{"/x", "-ANSI", "C:\\BBS\\NODE7\\DOOR.SYS", "7"}, true, Command::run, 0, {"/x", "-ANSI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args) + (c.windows ? " on Windows" : ""));
    const console::CommandLine line = read(c.args, c.windows);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.chosen, c.chosen);
    EXPECT_EQ(line.not_options, c.not_options);
  }
}

// The help and version switches come after the program's own options, so even an empty table
// leaves two to name.
TEST(NotAnOptionLine, NamesTheArgumentAndTheOptionsThereAre) {
  EXPECT_EQ(console::not_an_option_line("bulletin", "--ANSI", options),
            "bulletin: --ANSI is not an option (options: --ansi, --html, --help, --version); the run goes on");
  EXPECT_EQ(console::not_an_option_line("setup", "-x", {}),
            "setup: -x is not an option (options: --help, --version); the run goes on");
  // The Esc and DEL bytes each become "?", so that an argument shown in the message cannot act on
  // the terminal; the printable "[2J" between them stays.
  EXPECT_EQ(console::not_an_option_line("setup", "-\x1b[2J\x7f", {}),
            "setup: -?[2J? is not an option (options: --help, --version); the run goes on");
}

}  // namespace

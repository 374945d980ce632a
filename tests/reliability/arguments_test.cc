// The command line: "--help" or "-h" anywhere prints the usage, "--version"
// the program's name and version, the first of them winning; either ends
// with status 0 without drawing a screen, touching a file or writing on
// standard error. The name printed is the last part of the path the program
// was started by. An argument written as an option that is none is named on
// standard error and the program does its usual work, with status 0; any
// other argument is ignored (bulletin's own options, "--ansi" and "--html",
// ask for more of its work, as tests/bulletin/colour_bulletin_program_test.cc
// shows).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "bulletin/exit_statuses.h"
#include "folder_snapshot.h"
#include "reliability_support.h"
#include "save_faults.h"
#include "setup/exit_statuses.h"

namespace reliability {
namespace {

constexpr std::chrono::seconds timeout{10};

const SaveCase& case_of(const std::string& program) { return program == "setup" ? setup_files() : bulletin_files(); }

// A folder with all of the game's files: CONFIG10.VZ, USERFILE.VZ and an
// old VZBG10.TXT.
void all_game_files(const Folder& folder) {
  prepare(case_of("setup"), folder);
  prepare(case_of("bulletin"), folder);
}

// The first line of each program's usage: bulletin's colour switch, and
// the information switches.
std::string usage_line(const std::string& program, const std::string& name) {
  return "Usage: " + name + (program == "bulletin" ? " [--ansi] [--html] [--help | --version]" : " [--help | --version]");
}

// The exit statuses each program's usage must list: those of its table on
// this system, and the system's error numbers ("other").
std::vector<std::string> statuses_of(const std::string& program) {
  std::vector<std::string> statuses;
  const std::span<const console::ExitStatus> table =
      program == "setup" ? std::span<const console::ExitStatus>(setup::exit_statuses) : bulletin::exit_statuses;
  for (const console::ExitStatus& s : table)
    if (*s.posix != '\0') statuses.emplace_back(s.posix);
  return statuses;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The program by its own path, by a link of another name, by its bare name
// as a shell that found it on PATH starts it, or with an empty argv[0] (it
// then goes by its own name).
struct Start {
  enum Argv0 { path, bare_name, empty };
  const char* name;  // for test names
  bool renamed;
  Argv0 argv0 = path;
};

class InformationSwitch : public ::testing::TestWithParam<std::tuple<std::string, std::string, Start>> {};

TEST_P(InformationSwitch, PrintsOnlyAndTouchesNothing) {
  const auto& [program, option, start] = GetParam();
  const SaveCase& c = case_of(program);
  Folder folder, bin;
  all_game_files(folder);
  std::string path = c.program;
  std::string name = program;
  if (start.renamed) {
    name = "vz" + program + ".run";
    path = bin.file(name);
    ASSERT_EQ(symlink(c.program.c_str(), path.c_str()), 0) << std::strerror(errno);
  }
  const Snapshot before = snapshot(folder.path);
  std::optional<std::string> argv0;
  if (start.argv0 == Start::bare_name) argv0 = name;
  if (start.argv0 == Start::empty) argv0 = "";
  const ChildResult run = run_child(
      path, folder.path, {.args = {option}, .argv0 = argv0, .input = c.input, .timeout = timeout, .error_apart = true});
  ASSERT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "a screen was drawn:\n" << escaped(run.output);
  EXPECT_EQ(differences(before, snapshot(folder.path)), "");

  if (option == "--version") {
    // The version, then the copyright and the licence, as GNU tools give them.
    const std::vector<std::string> lines = lines_of(run.output);
    ASSERT_EQ(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines[0], name + " " + PROJECT_VERSION_TEXT);
    EXPECT_EQ(lines[1], "Copyright (c) 2026 the Skarnvel sysop tools authors");
    EXPECT_EQ(lines[2], "MIT License: free to use, copy, change and share. There is NO WARRANTY.");
    return;
  }
  const std::vector<std::string> lines = lines_of(run.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], usage_line(program, name));
  EXPECT_NE(run.output.find("Exit status"), std::string::npos) << run.output;
  for (const std::string& status : statuses_of(program)) {
    const std::string head = "  " + status + " ";
    bool listed = false;
    for (const std::string& line : lines) listed = listed || line.starts_with(head);
    EXPECT_TRUE(listed) << "status " << status << " is not listed:\n" << run.output;
  }
  EXPECT_NE(run.output.find("Manual"), std::string::npos) << run.output;
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << "wider than the terminal: " << line;
}

INSTANTIATE_TEST_SUITE_P(Table, InformationSwitch,
                         ::testing::Combine(::testing::Values("setup", "bulletin"),
                                            ::testing::Values("--help", "-h", "--version"),
                                            ::testing::Values(Start{"ByItsPath", false}, Start{"ByAnotherName", true},
                                                              Start{"ByItsBareName", false, Start::bare_name},
                                                              Start{"WithAnEmptyName", false, Start::empty})),
                         [](const auto& info) {
                           std::string option = std::get<1>(info.param);
                           option = option == "-h" ? "H" : option == "--help" ? "Help" : "Version";
                           return std::get<0>(info.param) + "_" + option + "_" + std::get<2>(info.param).name;
                         });

// The usage or version that does not fit on the disk ends as any such write.
class InformationToAFullDisk : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(InformationToAFullDisk, EndsWithStatus101) {
  const auto& [program, option] = GetParam();
  const SaveCase& c = case_of(program);
  Folder folder;
  all_game_files(folder);
  const Snapshot before = snapshot(folder.path);
  const ChildResult run = run_child(c.program, folder.path,
                                    {.args = {option}, .input = c.input, .output = Output::file, .output_path = "/dev/full",
                                     .timeout = timeout, .error_apart = true});
  ASSERT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, 101) << run.error;
  EXPECT_EQ(differences(before, snapshot(folder.path)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, InformationToAFullDisk,
                         ::testing::Combine(::testing::Values("setup", "bulletin"), ::testing::Values("--help", "--version")),
                         [](const auto& info) {
                           return std::get<0>(info.param) + (std::get<1>(info.param) == "--help" ? "_Help" : "_Version");
                         });

// Under a caller that ignores SIGPIPE (a systemd service does), the usage
// written to a pipe nobody reads fails as a write: status 32 and the reason,
// not success.
TEST(InformationToAClosedPipe, EndsWithTheWritesError) {
  for (const std::string program : {"setup", "bulletin"}) {
    const SaveCase& c = case_of(program);
    Folder folder;
    const ChildResult run = run_child("/bin/sh", folder.path,
                                      {.args = {"-c", "trap '' PIPE; exec \"$0\" --help", c.program},
                                       .output = Output::closed_pipe, .timeout = timeout, .error_apart = true});
    ASSERT_TRUE(run.exited) << describe(run);
    EXPECT_EQ(run.status, EPIPE) << program;
    EXPECT_EQ(run.error, program + ": standard output: " + std::strerror(EPIPE) + "\n");
  }
}

// An information switch after other arguments, options among them, still
// wins: the first one prints, and nothing else happens.
TEST(InformationSwitchAnywhere, PrintsOnlyAndTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    bool usage;
  };
  const Case cases[] = {
      {{"now", "--help"}, true},           {{"-x", "--version"}, false}, {{"--ansi", "--help"}, true},
      {{"7", "--html", "-h", "--version"}, true}, {{"--version", "--help"}, false},
  };
  for (const std::string program : {"setup", "bulletin"}) {
    for (const Case& a : cases) {
      SCOPED_TRACE(program + " " + a.args.front() + " ... " + a.args.back());
      const SaveCase& c = case_of(program);
      Folder folder;
      all_game_files(folder);
      const Snapshot before = snapshot(folder.path);
      const ChildResult run =
          run_child(c.program, folder.path, {.args = a.args, .input = c.input, .timeout = timeout, .error_apart = true});
      ASSERT_TRUE(run.exited) << describe(run);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.error, "");
      const std::vector<std::string> lines = lines_of(run.output);
      ASSERT_FALSE(lines.empty());
      if (a.usage) EXPECT_EQ(lines[0], usage_line(program, program));
      else EXPECT_EQ(lines[0], program + " " + PROJECT_VERSION_TEXT);
      EXPECT_EQ(differences(before, snapshot(folder.path)), "");
    }
  }
}

// Arguments that ask for nothing: the usual run, status 0, and each one
// written as an option that is none named on standard error in one line.
struct Ignored {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> named{};
};

void PrintTo(const Ignored& i, std::ostream* os) { *os << i.name; }

class IgnoredArguments : public ::testing::TestWithParam<std::tuple<std::string, Ignored>> {};

TEST_P(IgnoredArguments, LeaveTheUsualRun) {
  const auto& [program, ignored] = GetParam();
  const SaveCase& c = case_of(program);
  Folder folder;
  prepare(c, folder);
  const ChildResult run =
      run_child(c.program, folder.path, {.args = ignored.args, .input = c.input, .timeout = timeout, .error_apart = true});
  ASSERT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string options = program == "bulletin" ? "--ansi, --html, --help, --version" : "--help, --version";
  std::string named;
  for (const std::string& argument : ignored.named)
    named += program + ": " + argument + " is not an option (options: " + options + "); the run goes on\n";
  EXPECT_EQ(run.error, named);
  EXPECT_EQ(run.output.find("Usage:"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(c.done_text), std::string::npos) << run.output;
  EXPECT_EQ(check_saved(c, folder), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, IgnoredArguments,
    ::testing::Combine(::testing::Values("setup", "bulletin"),
                       ::testing::Values(Ignored{"NodeAndDropFile", {"7", "/var/bbs/node7/DOOR.SYS"}},
                                         Ignored{"SlashQuestionMark", {"/?"}},
                                         Ignored{"WindowsHelpSwitches", {"/HELP"}},
                                         Ignored{"WindowsOption", {"/ansi"}},
                                         Ignored{"UnknownSwitch", {"-x"}, {"-x"}},
                                         Ignored{"HelpInCapitals", {"--HELP"}, {"--HELP"}},
                                         Ignored{"AnsiInCapitals", {"--ANSI"}, {"--ANSI"}},
                                         Ignored{"Misspelt", {"extra", "-a", "7", "--ansi=yes"}, {"-a", "--ansi=yes"}},
                                         Ignored{"ControlBytes", {"-\x1b[2J"}, {"-?[2J"}})),
    [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param).name; });

}  // namespace
}  // namespace reliability

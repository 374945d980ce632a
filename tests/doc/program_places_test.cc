// Every document and shipped example starts the programs from a folder that
// only the sysop's account and root (Administrators) may write, never from
// the game's folder: whoever may write that folder could put a program of
// their own at the name. Read are README.md's command blocks and inline
// code, the READMEs and texts of the archives, the manual pages and the
// nightly examples. A program counts as started from the game folder when
// it is started as ./setup, ./bulletin, .\setup.exe or .\bulletin.exe, by a
// path into the documents' game folder (/bbs/doors/skarnvel,
// C:\DOORS\SKARNVEL), or by its bare name after a cd (or pushd) into a
// folder: cmd runs a program of the current folder before any on the
// search path (on Linux a bare name is searched on the path alone, so it
// counts only where no PATH= set before names the program's own folder).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The commands of one block, paragraph or file, in order: a cd in one
// counts for those after it.
struct Unit {
  std::string where;
  std::vector<std::string> commands;
};

std::string file_text(const std::string& path) {
  std::ifstream in(std::string(SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// README.md: each fenced block a unit of its lines; each paragraph outside
// them a unit of its inline code spans.
std::vector<Unit> markdown_units(const std::string& path) {
  std::vector<Unit> units;
  bool fenced = false;
  Unit paragraph{path, {}};
  int number = 0;
  for (const std::string& line : lines_of(file_text(path))) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (!fenced) units.push_back({path + ":" + std::to_string(number), {}});
      fenced = !fenced;
      continue;
    }
    if (fenced) {
      units.back().commands.push_back(line);
      continue;
    }
    if (blank(line)) {
      units.push_back(paragraph);
      paragraph = {path + ":" + std::to_string(number + 1), {}};
      continue;
    }
    static const std::regex span("`([^`]+)`");
    for (std::sregex_iterator i(line.begin(), line.end(), span), end; i != end; ++i)
      paragraph.commands.push_back((*i)[1]);
  }
  units.push_back(paragraph);
  return units;
}

// A plain text: each paragraph a unit of its lines.
std::vector<Unit> text_units(const std::string& path) {
  std::vector<Unit> units{{path + ":1", {}}};
  int number = 0;
  for (const std::string& line : lines_of(file_text(path))) {
    ++number;
    if (blank(line))
      units.push_back({path + ":" + std::to_string(number + 1), {}});
    else
      units.back().commands.push_back(line);
  }
  return units;
}

// A manual page: each example (.EX to .EE) a unit of its lines, roff's
// escapes undone; the rest of the page one unit of its lines.
std::vector<Unit> manual_units(const std::string& path) {
  std::vector<Unit> units{{path, {}}};
  bool example = false;
  int number = 0;
  for (std::string line : lines_of(file_text(path))) {
    ++number;
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(\\e)"), "\\");
    line = std::regex_replace(line, std::regex(R"(\\\(aq)"), "'");
    if (line == ".EX") {
      example = true;
      units.push_back({path + ":" + std::to_string(number), {}});
    } else if (line == ".EE") {
      example = false;
    } else {
      (example ? units.back() : units.front()).commands.push_back(line);
    }
  }
  return units;
}

// An example file: one unit of its lines, comments' markers taken off (a
// commented line is an alternative to use).
Unit example_unit(const std::string& path) {
  Unit unit{path, {}};
  for (std::string line : lines_of(file_text(path))) {
    line = std::regex_replace(line, std::regex(R"(^(#|rem |@rem ))", std::regex::icase), "");
    unit.commands.push_back(line);
  }
  return unit;
}

// Where in a command text a command starts: at its start, after a
// separator of commands, or after ": " or "then " in a sentence.
const std::string command_start = R"((?:^|&&|\|\||[;|&(:]|\bthen)\s*(?:[A-Za-z_]+=\S*\s+)*)";

// The first fault of a unit, or an empty text.
std::string fault_of(const Unit& unit) {
  static const std::regex from_current(R"((^|[\s'"`(=])\.[/\\](setup|bulletin)(\.exe)?\b)", std::regex::icase);
  static const std::regex game_folder_path(
      R"((/bbs/doors/skarnvel|C:\\DOORS\\SKARNVEL)[/\\](setup|bulletin|bulletin-event)(\.exe|\.cmd)?\b)",
      std::regex::icase);
  static const std::regex change_folder(command_start + R"((cd|pushd)\s+\S)", std::regex::icase);
  static const std::regex bare_exe(command_start + R"((setup|bulletin)\.exe\b)", std::regex::icase);
  static const std::regex bare_name(command_start + R"((setup|bulletin)(\s|$|\)|'))");
  static const std::regex own_path(R"(PATH=[^ :]*/lib/skarnvel)");
  bool changed_folder = false;
  bool path_names_programs = false;
  for (const std::string& command : unit.commands) {
    if (std::regex_search(command, from_current)) return "run from the current folder: " + command;
    if (std::regex_search(command, game_folder_path)) return "run from the game folder: " + command;
    if (std::regex_search(command, own_path)) path_names_programs = true;
    std::smatch cd;
    // The part before the first cd is run where the unit started.
    std::string after_cd = command;
    if (std::regex_search(command, cd, change_folder)) {
      if (!changed_folder) after_cd = cd.suffix();
      changed_folder = true;
    }
    if (!changed_folder) continue;
    if (std::regex_search(after_cd, bare_exe)) return "run by its bare name after a cd: " + command;
    // A lone word names the program in a sentence ("ends `setup`").
    const bool lone_word = command.find(' ') == std::string::npos;
    if (!path_names_programs && !lone_word && std::regex_search(after_cd, bare_name))
      return "run by its bare name after a cd, not found on the path: " + command;
  }
  return {};
}

std::vector<Unit> documents() {
  std::vector<Unit> units = markdown_units("README.md");
  for (const char* text : {"packaging/linux/README.TXT", "packaging/windows/README.TXT",
                           "packaging/windows/SETUP.TXT", "packaging/windows/BULLETIN.TXT"})
    for (Unit& u : text_units(text)) units.push_back(u);
  for (const char* page : {"man/skarnvel-setup.1.in", "man/skarnvel-bulletin.1.in"})
    for (Unit& u : manual_units(page)) units.push_back(u);
  for (const char* example : {"packaging/examples/skarnvel-bulletin.cron", "packaging/examples/skarnvel-bulletin.service",
                              "packaging/examples/skarnvel-bulletin.timer", "packaging/examples/bulletin-event.cmd"})
    units.push_back(example_unit(example));
  return units;
}

TEST(ProgramPlaces, NoDocumentOrExampleStartsAProgramFromTheGameFolder) {
  for (const Unit& unit : documents()) EXPECT_EQ(fault_of(unit), "") << unit.where;
}

// The rule itself, on the commands the documents once had and on those
// they have now.
TEST(ProgramPlaces, TellsAProgramOfTheGameFolderFromAnInstalledOne) {
  struct Case {
    std::vector<std::string> commands;
    bool fault;
  };
  const Case cases[] = {
      {{"cd /bbs/doors/skarnvel && ./bulletin"}, true},
      {{"30 4 * * * { cd /bbs/doors/skarnvel && ./bulletin --ansi; } >> log"}, true},
      {{"cd /d C:\\DOORS\\SKARNVEL", "setup.exe"}, true},
      {{"Command Prompt: cd /d C:\\DOORS\\SKARNVEL, then setup.exe)"}, true},
      {{"cd /d \"%~dp0\"", "bulletin.exe >>\"%log%\" 2>&1"}, true},
      {{"ExecStart=/bbs/doors/skarnvel/bulletin"}, true},
      {{"schtasks /create /tr C:\\DOORS\\SKARNVEL\\bulletin-event.cmd /sc daily"}, true},
      {{"Unblock-File .\\setup.exe, .\\bulletin.exe"}, true},
      {{"cd /bbs/doors/skarnvel && setup"}, true},
      {{"PATH=/usr/lib/skarnvel:$PATH", "cd /bbs/doors/skarnvel || exit 1", "bulletin || echo failed"}, false},
      {{"cd /bbs/doors/skarnvel && skarnvel-bulletin"}, false},
      {{"cd /bbs/doors/skarnvel && /usr/local/lib/skarnvel/bulletin"}, false},
      {{"cd /bbs/doors/skarnvel && ~/bin/skarnvel/setup"}, false},
      {{"cd /d C:\\DOORS\\SKARNVEL", "\"C:\\Program Files\\Skarnvel Tools\\setup.exe\""}, false},
      {{"\"%~dp0bulletin.exe\" >\"%out%\" 2>&1"}, false},
      {{"man ./skarnvel-setup.1"}, false},
      {{"setup.exe --help | -h | /? | --version"}, false},
      {{"cd skarnvel-tools-1.0.0-linux-x86_64", "install -m 755 setup bulletin ~/bin/skarnvel/"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands.back());
    EXPECT_EQ(fault_of({"case", c.commands}).empty(), !c.fault);
  }
}

}  // namespace

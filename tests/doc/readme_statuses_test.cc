// The READMEs' exit-status tables list the statuses of the programs' own
// tables (setup/exit_statuses.h, bulletin/exit_statuses.h), no more and no
// fewer: README.md's table of each program and its Windows table, and the
// Linux and Windows archives' README.TXT. The Windows lists give each
// status as the Task Scheduler shows it, in hexadecimal, too. A cause that
// the tables mark for one system is in no text of the other: its usage and
// its README.TXT.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "bulletin/exit_statuses.h"
#include "setup/exit_statuses.h"

namespace {

using Statuses = std::set<std::string>;
using Table = std::span<const console::ExitStatus>;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(std::string(SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Statuses of(std::initializer_list<Table> tables, bool windows, bool numbers_only = false) {
  Statuses out;
  for (Table table : tables)
    for (const console::ExitStatus& s : table) {
      const std::string status = windows ? s.windows : s.posix;
      if (!status.empty() && !(numbers_only && status == "other")) out.insert(status);
    }
  return out;
}

std::string hex_of(const std::string& status) {
  std::ostringstream out;
  out << "0x" << std::uppercase << std::hex << std::stoi(status);
  return out.str();
}

bool is_number(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  std::istringstream in(row.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) {
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    cells.push_back(cell);
  }
  return cells;
}

// The table rows ("| ... |") that follow the nth line that is marker.
std::vector<std::vector<std::string>> markdown_table(const std::vector<std::string>& lines, const std::string& marker,
                                                     int nth) {
  std::vector<std::vector<std::string>> rows;
  std::size_t i = 0;
  for (int seen = 0; i < lines.size(); ++i)
    if (lines[i].starts_with(marker) && ++seen == nth) break;
  EXPECT_LT(i, lines.size()) << "no " << nth << ". " << marker;
  for (++i; i < lines.size() && (lines[i].empty() || lines[i][0] != '|'); ++i) {
  }
  for (; i < lines.size() && lines[i].starts_with("|"); ++i)
    if (!lines[i].starts_with("|---")) rows.push_back(cells_of(lines[i]));
  if (!rows.empty()) rows.erase(rows.begin());  // the heading
  return rows;
}

// README.md's table of one program: a status (or "other") first, and rows
// that are not about a status (a signal) besides.
Statuses markdown_statuses(const std::vector<std::vector<std::string>>& rows) {
  Statuses out;
  for (const auto& row : rows)
    if (!row.empty() && (is_number(row[0]) || row[0] == "other")) out.insert(row[0]);
  return out;
}

// A README.TXT's list: the lines that start with two blanks and a status,
// from the heading that starts with heading up to the next paragraph. Where
// hex, the status's hexadecimal form follows it.
Statuses text_statuses(const std::string& path, const std::string& heading, bool hex) {
  const std::vector<std::string> lines = lines_of(path);
  Statuses out;
  std::size_t i = 0;
  while (i < lines.size() && !lines[i].starts_with(heading)) ++i;
  EXPECT_LT(i, lines.size()) << path << ": no " << heading;
  for (i += 2; i < lines.size() && (lines[i].empty() || lines[i][0] == ' '); ++i) {
    if (!lines[i].starts_with("  ") || lines[i][2] == ' ') continue;
    std::istringstream in(lines[i]);
    std::string status, second;
    in >> status >> second;
    if (!is_number(status) && status != "other") continue;
    out.insert(status);
    if (hex && is_number(status)) {
      EXPECT_EQ(second, hex_of(status)) << path << ": " << lines[i];
    }
  }
  return out;
}

TEST(ReadmeStatuses, ReadmeMarkdownListsEachProgramsStatuses) {
  const std::vector<std::string> lines = lines_of("README.md");
  EXPECT_EQ(markdown_statuses(markdown_table(lines, "**Exit status.**", 1)), of({setup::exit_statuses}, false));
  EXPECT_EQ(markdown_statuses(markdown_table(lines, "**Exit status.**", 2)), of({bulletin::exit_statuses}, false));
}

TEST(ReadmeStatuses, ReadmeMarkdownWindowsTableListsWindowsStatusesInHex) {
  const std::vector<std::string> lines = lines_of("README.md");
  Statuses listed;
  for (const auto& row : markdown_table(lines, "**Exit status.** As on Linux", 1)) {
    ASSERT_GE(row.size(), 2u);
    listed.insert(row[1]);
    EXPECT_EQ(row[0], hex_of(row[1])) << "README.md's Windows table, status " << row[1];
  }
  EXPECT_EQ(listed, of({setup::exit_statuses, bulletin::exit_statuses}, true, true));
}

TEST(ReadmeStatuses, LinuxReadmeTxtListsTheStatuses) {
  EXPECT_EQ(text_statuses("packaging/linux/README.TXT", "Exit statuses", false),
            of({setup::exit_statuses, bulletin::exit_statuses}, false));
}

TEST(ReadmeStatuses, WindowsReadmeTxtListsTheStatusesInHex) {
  EXPECT_EQ(text_statuses("packaging/windows/README.TXT", "Exit statuses", true),
            of({setup::exit_statuses, bulletin::exit_statuses}, true));
}

// Every text of a file as one line, its blanks and line ends as one blank.
std::string flowed(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::string flowed_file(const std::string& path) {
  std::string text;
  for (const std::string& line : lines_of(path)) text += line + "\n";
  return flowed(text);
}

// The causes of the tables that carry the mark (<posix: or <windows:), as
// their words run.
std::vector<std::string> marked_causes(std::initializer_list<Table> tables, std::string_view mark) {
  std::vector<std::string> causes;
  for (Table table : tables)
    for (const console::ExitStatus& s : table)
      for (std::string_view m = s.meaning; !m.empty();) {
        const std::size_t at = m.find(mark);
        if (at == std::string_view::npos) break;
        const std::size_t end = m.find('>', at);
        std::string cause = flowed(std::string(m.substr(at + mark.size(), end - at - mark.size())));
        cause.erase(0, cause.find_first_not_of(", "));
        causes.push_back(cause);
        m = m.substr(end + 1);
      }
  return causes;
}

TEST(ReadmeStatuses, ACauseOfOneSystemIsInNoTextOfTheOther) {
  const auto tables = {Table(setup::exit_statuses), Table(bulletin::exit_statuses)};
  struct System {
    bool windows;
    const char* other_mark;
    const char* readme;
  };
  EXPECT_FALSE(marked_causes(tables, "<posix:").empty());
  for (const System system : {System{false, "<windows:", "packaging/linux/README.TXT"},
                              System{true, "<posix:", "packaging/windows/README.TXT"}}) {
    const std::vector<std::string> causes = marked_causes(tables, system.other_mark);
    const std::string usages = flowed(console::exit_status_text(setup::exit_statuses, system.windows) +
                                      console::exit_status_text(bulletin::exit_statuses, system.windows));
    const std::string readme = flowed_file(system.readme);
    EXPECT_EQ(usages.find('<'), std::string::npos) << usages;
    for (const std::string& cause : causes) {
      EXPECT_EQ(usages.find(cause), std::string::npos) << cause;
      EXPECT_EQ(readme.find(cause), std::string::npos) << system.readme << ": " << cause;
    }
  }
}

}  // namespace

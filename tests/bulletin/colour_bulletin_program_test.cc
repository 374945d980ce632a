// Runs the built bulletin program with --ansi and --html: the plain copy,
// the colour bulletin and the web page beside the plain bulletin, what an
// ANSI terminal (libvterm) shows of the colour one, and the names' board
// codes left out of all but VZBG10.TXT.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bulletin/colour_bulletin.h"
#include "tests/support/player_records.h"
#include "tests/support/charset_tables.h"
#include "tests/support/child_run.h"
#include "tests/support/emulator.h"
#include "tests/support/test_files.h"

namespace {

using bulletin::Part;
using test_support::ChildOptions;
using test_support::ChildResult;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

const std::string colour_progress =
    "Reading USERFILE.VZ\nCreating VZBG10.TXT\n1 2 3 4 5 \nCreating VZBG10.ASC\nCreating VZBG10.ANS\n";
const std::string old_colour_bulletin = "\x1b[2J\x1b[Hlast week\r\n\x1b[0m";

ChildResult run_in(const TempFolder& folder, std::vector<std::string> args, ChildOptions options = {}) {
  options.args = std::move(args);
  options.error_to_output = false;
  return test_support::run_child(BULLETIN_BINARY, folder.path, options);
}

std::string e2e_player_file() { return read_file(E2E_FIXTURES "/USERFILE.VZ").value(); }

std::string few_players() {
  using TestPlayer = player_records::Player;
  return player_records::player_file_bytes({
      TestPlayer{.record = 1, .name = "Ann", .experience = 915, .level = 7, .kills = 3},
      TestPlayer{.record = 2, .name = "J", .experience = 407, .level = 9, .kills = 12},
      TestPlayer{.record = 7, .name = "Grimwald the Patient", .experience = 98, .max_hit_points = 456},
  });
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The part of the bulletin at column c (from 0) of line i (from 0), from
// the plain line as the bulletin's layout has it; none on the lines that
// show no text.
std::optional<Part> part_at(std::size_t i, const std::string& line, std::size_t c) {
  if (i == 2) return Part::title;
  if (i == 3) return Part::rule;
  if (i < 4) return std::nullopt;
  switch ((i - 4) % 13) {
    case 0: return std::nullopt;
    case 1: return Part::heading;
    case 2: return Part::rule;
  }
  // " p) ", the name, the blank and dots up to column 30, the value; these
  // names hold no " .", so the dots begin at the first one after the place.
  const std::size_t leader = line.find(" .", 4);
  EXPECT_LE(leader, 24u) << "line " << i + 1 << ": " << line;
  if (c < 4) return Part::place;
  if (c < leader) return Part::name;
  if (c < 30) return Part::leader;
  return Part::figure;
}

// The PC colour a cell shows: the ANSI index back in the PC's order, bold
// (an ANSI-BBS terminal's brightness) adding 8; -1 for none of those.
int pc_colour_of(const render_check::Cell& cell) {
  constexpr int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (cell.fg < 0 || cell.fg > 15) return -1;
  return pc_of_ansi[cell.fg & 7] + ((cell.fg & 8) != 0 || cell.bold ? 8 : 0);
}

// What an ANSI terminal of 80 columns shows, from a screen full of other
// text: exactly the plain bulletin's lines, each column in its part's colour,
// every cell of every row on black to the right edge, and then the
// terminal's own colours again.
void expect_shown_as_plain_in_colour(const std::string& ansi, const std::string& plain) {
  const std::vector<std::string> lines = lines_of(plain);
  ASSERT_EQ(lines.size(), 69u);
  ASSERT_EQ(lines[0], "\f");
  render_check::Emulator terminal(80, 70, console::Charset::cp437);
  terminal.feed(std::string(80 * 70 - 1, '#'));
  terminal.feed(ansi);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = i == 0 ? "" : lines[i];
    const int y = static_cast<int>(i) + 1;
    for (int x = 1; x <= 80; ++x) {
      const std::size_t c = static_cast<std::size_t>(x - 1);
      const render_check::Cell cell = terminal.cell(x, y);
      const std::string where = "line " + std::to_string(y) + " column " + std::to_string(x);
      EXPECT_EQ(cell.bg, 0) << where << ": not on black";
      if (c >= text.size()) {
        EXPECT_EQ(cell.ch, U' ') << where << " is not blank";
        continue;
      }
      const auto byte = static_cast<unsigned char>(text[c]);
      const char32_t glyph = byte < 128 ? char32_t{byte} : charset_check::cp437_upper[byte - 128u];
      EXPECT_EQ(cell.ch, glyph) << where;
      const std::optional<Part> part = part_at(i, text, c);
      if (!part) continue;
      EXPECT_EQ(pc_colour_of(cell), static_cast<int>(bulletin::colour_of(*part)))
          << where << " (fg " << cell.fg << ", bold " << cell.bold << ")";
    }
  }
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(terminal.cell(x, 70).bg, 0) << "the last row, column " << x << ": not on black";
  EXPECT_EQ(terminal.cursor(), (render_check::CursorPos{1, 70}));
  terminal.feed("x");
  const render_check::Cell after = terminal.cell(1, 70);
  EXPECT_TRUE(after.fg == render_check::default_colour && after.bg == render_check::default_colour && !after.bold)
      << "the colours are not reset at the end";
}

struct Players {
  const char* what;
  std::string file;
};

TEST(ColourBulletinProgram, ShowsThePlainBulletinInThePalettesColours) {
  for (const Players& p : {Players{"the e2e player file", e2e_player_file()}, Players{"three players", few_players()}}) {
    SCOPED_TRACE(p.what);
    TempFolder folder;
    write_file(folder.file("USERFILE.VZ"), p.file);
    const ChildResult run = run_in(folder, {"--ansi"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::optional<std::string> ansi = read_file(folder.file("VZBG10.ANS"));
    const std::optional<std::string> plain = read_file(folder.file("VZBG10.TXT"));
    ASSERT_TRUE(ansi && plain);
    expect_shown_as_plain_in_colour(*ansi, *plain);
  }
}

// The plain bulletin is the one a run without --ansi writes, the plain
// copy holds the same lines for these names, and the progress names the
// others after it.
TEST(ColourBulletinProgram, WritesThePlainBulletinAsWithoutAndThenTheOthers) {
  TempFolder plain_only, both;
  for (const TempFolder* f : {&plain_only, &both}) {
    write_file(f->file("USERFILE.VZ"), e2e_player_file());
    write_file(f->file("VZBG10.ANS"), old_colour_bulletin);
  }
  const ChildResult plain_run = run_in(plain_only, {});
  const ChildResult both_run = run_in(both, {"--ansi"});
  EXPECT_EQ(plain_run.status, 0);
  EXPECT_EQ(both_run.status, 0);
  EXPECT_EQ(both_run.output, colour_progress);
  EXPECT_EQ(read_file(both.file("VZBG10.TXT")), read_file(plain_only.file("VZBG10.TXT")));
  EXPECT_EQ(read_file(both.file("VZBG10.ASC")), read_file(plain_only.file("VZBG10.TXT")));
  EXPECT_EQ(read_file(plain_only.file("VZBG10.ANS")), old_colour_bulletin) << "written without --ansi";
  EXPECT_NE(read_file(both.file("VZBG10.ANS")), old_colour_bulletin);
  EXPECT_EQ(test_support::entries_of(both.path),
            (std::vector<std::string>{"USERFILE.VZ", "VZBG10.ANS", "VZBG10.ASC", "VZBG10.TXT"}));
}

// The options count wherever they stand and together, spelt exactly so;
// what is no option asks for nothing more.
TEST(ColourBulletinProgram, IsAskedForByTheOptionsWhereverTheyStand) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;  // besides USERFILE.VZ and VZBG10.TXT
    std::string progress;            // after the plain bulletin's
  };
  const std::vector<std::string> terminals = {"VZBG10.ANS", "VZBG10.ASC"};
  const std::string terminals_progress = "\nCreating VZBG10.ASC\nCreating VZBG10.ANS\n";
  const Case cases[] = {
      {{"--ansi"}, terminals, terminals_progress},
      {{"--ansi", "now"}, terminals, terminals_progress},
      {{"now", "--ansi"}, terminals, terminals_progress},
      {{"--html"}, {"VZBG10.HTM"}, "\nCreating VZBG10.HTM\n"},
      {{"--html", "7", "--ansi"},
       {"VZBG10.ANS", "VZBG10.ASC", "VZBG10.HTM"},
       "\nCreating VZBG10.ASC\nCreating VZBG10.ANS\nCreating VZBG10.HTM\n"},
      {{"--ANSI"}, {}, "\n"},
      {{"-ansi"}, {}, "\n"},
      {{"-a"}, {}, "\n"},
      {{"--ansi="}, {}, "\n"},
      {{"--ansi=yes"}, {}, "\n"},
      {{"/ansi"}, {}, "\n"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += " " + a;
    SCOPED_TRACE(what);
    TempFolder folder;
    write_file(folder.file("USERFILE.VZ"), few_players());
    const ChildResult run = run_in(folder, c.args);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> expected = c.files;
    expected.push_back("USERFILE.VZ");
    expected.push_back("VZBG10.TXT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test_support::entries_of(folder.path), expected);
    EXPECT_EQ(run.output, "Reading USERFILE.VZ\nCreating VZBG10.TXT\n1 2 3 4 5 " + c.progress);
  }
}

// Names that hold board codes: VZBG10.TXT keeps them as the game wrote
// them; the plain copy, the colour bulletin and the page hold none, each
// "|" shown as the PC's vertical line.
TEST(ColourBulletinProgram, LeavesTheNamesBoardCodesOutOfTheOtherForms) {
  using TestPlayer = player_records::Player;
  TempFolder folder;
  write_file(folder.file("USERFILE.VZ"),
             player_records::player_file_bytes({
                 TestPlayer{.record = 1, .name = "|12@BBS@", .experience = 30},
                 TestPlayer{.record = 2, .name = "@X1FPaint|PN", .experience = 20},
                 TestPlayer{.record = 3, .name = "sysop@example.org", .experience = 10},
             }));
  const ChildResult run = run_in(folder, {"--ansi", "--html"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string plain = read_file(folder.file("VZBG10.TXT")).value_or("");
  const std::string copy = read_file(folder.file("VZBG10.ASC")).value_or("");
  const std::string ansi = read_file(folder.file("VZBG10.ANS")).value_or("");
  const std::string page = read_file(folder.file("VZBG10.HTM")).value_or("");
  EXPECT_NE(plain.find(" 1) |12@BBS@ ................. 30\r\n"), std::string::npos);
  EXPECT_NE(plain.find(" 2) @X1FPaint|PN ............. 20\r\n"), std::string::npos);
  EXPECT_NE(copy.find(" 1) \xb3" "12 BBS  ................. 30\r\n"), std::string::npos) << copy.substr(0, 300);
  EXPECT_NE(copy.find(" 2)  X1FPaint\xb3PN ............. 20\r\n"), std::string::npos) << copy.substr(0, 300);
  EXPECT_NE(copy.find(" 3) sysop@example.org ........ 10\r\n"), std::string::npos) << copy.substr(0, 300);
  EXPECT_NE(ansi.find("\xb3" "12 BBS "), std::string::npos);
  EXPECT_NE(page.find("\u2502" "12 BBS "), std::string::npos);
  for (const std::string* file : {&copy, &ansi, &page}) {
    EXPECT_EQ(file->find('|'), std::string::npos);
    EXPECT_EQ(file->find("@BBS@"), std::string::npos);
    EXPECT_EQ(file->find("@X1F"), std::string::npos);
    EXPECT_NE(file->find("sysop@example.org"), std::string::npos);
  }
}

// The other forms are found and replaced as the plain one is: under the
// name each has, whatever its case, keeping its permission bits.
TEST(ColourBulletinProgram, ReplacesALowerCaseColourBulletinKeepingItsBits) {
  TempFolder folder;
  write_file(folder.file("USERFILE.VZ"), few_players());
  write_file(folder.file("vzbg10.ans"), old_colour_bulletin);
  write_file(folder.file("vzbg10.asc"), "old\r\n");
  write_file(folder.file("Vzbg10.Htm"), "old\n");
  ASSERT_EQ(chmod(folder.file("vzbg10.ans").c_str(), 0640), 0);
  const ChildResult run = run_in(folder, {"--ansi", "--html"}, {.umask = 022});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(test_support::entries_of(folder.path),
            (std::vector<std::string>{"USERFILE.VZ", "VZBG10.TXT", "Vzbg10.Htm", "vzbg10.ans", "vzbg10.asc"}));
  struct stat info {};
  ASSERT_EQ(stat(folder.file("vzbg10.ans").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(read_file(folder.file("vzbg10.ans")).value_or("").starts_with("\x1b[0;40m\x1b[2J\x1b[H\x1b[K\r\n"));
  EXPECT_EQ(read_file(folder.file("vzbg10.asc")), read_file(folder.file("VZBG10.TXT")));
  EXPECT_TRUE(read_file(folder.file("Vzbg10.Htm")).value_or("").starts_with("<!DOCTYPE html>\n"));
}

}  // namespace

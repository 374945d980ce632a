/*
 * Runs setup, make_userfile and bulletin in pseudo-terminal sessions that share one scratch
 * folder, and turns what they show and write into SVG text. A terminal's cells or a bulletin
 * file's bytes first become a TextGrid, which svg_of draws for a Picture. A screen is captured
 * only once the expected rows read exactly as they should, and a wait or an exit that goes wrong
 * ends the whole run with an exception. The finished list is then written to a folder or compared
 * with the files in one.
 */
#include "screen_pictures.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "cp437_text.h"
#include "svg_picture.h"
#include "tests/support/emulator.h"
#include "tests/support/pty_session.h"

namespace screen_pictures {

namespace {

namespace fs = std::filesystem;
using pty_test::Session;

// A redraw is one write, but a quiet spell makes sure it has all arrived.
constexpr pty_test::Millis settle{150};

// Owns the folder for one run and removes it with its contents on destruction, also when a failed
// wait throws. A copy would remove the same folder a second time, so copying is off.
struct ScratchFolder {
  ScratchFolder() {
    std::string base = (fs::temp_directory_path() / "screen_pictures_XXXXXX").string();
    // mkdtemp writes the name it made over the X's in base itself, so path is taken from base only
    // afterwards.
    if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path = base;
  }
  ~ScratchFolder() {
    // With an error code remove_all reports a failure instead of throwing it; an exception leaving
    // a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// As this never returns, expect_exit_0 can use end right after the check that it holds a value.
[[noreturn]] void fail(const Session& s, const std::string& what) {
  throw std::runtime_error(what + "; the screen shows:\n" + s.screen_dump());
}

void expect_exit_0(Session& s, const std::string& program) {
  const auto end = s.wait_exit();
  if (!end) fail(s, program + " did not end");
  if (end->signalled || end->code != 0) fail(s, program + " did not end with status 0");
}

// Waits until row y reads exactly `text` and the output has settled.
void await_row(Session& s, int y, const std::string& text) {
  if (!s.wait_until([&] { return s.row_text(y) == text; }) || !s.wait_quiet(settle))
    fail(s, "row " + std::to_string(y) + " never read \"" + text + "\"");
}

// The top rows of a terminal, cell by cell, the terminal's own background
// shown as default_background. Bold brightens one of the eight base colours,
// as on an ANSI-BBS terminal (setup never sets it).
TextGrid grid_of_cells(const std::function<pty_test::Cell(int x, int y)>& cell_at, int columns, int rows,
                       int default_background = black) {
  TextGrid grid{columns, rows, std::vector<TextCell>(static_cast<std::size_t>(columns * rows)), std::nullopt};
  for (int y = 1; y <= rows; ++y)
    for (int x = 1; x <= columns; ++x) {
      const pty_test::Cell c = cell_at(x, y);
      TextCell& cell = grid.at(x, y);
      // The right half of a wide character gets an empty glyph, which still counts towards the
      // width of its text. A cell without text becomes " ", the only glyph that the drawing takes
      // for a blank.
      cell.glyph = c.width == 0 ? "" : c.text.empty() ? " " : c.text;
      // Bold ANSI red, 1, becomes 9, which pc_colour_of_ansi turns into 8 | 4 = 12, the PC's
      // bright red.
      const bool brightened = c.bold && c.fg >= 0 && c.fg < 8;
      cell.colour = pc_colour_of_ansi(brightened ? c.fg + 8 : c.fg, light_gray);
      cell.background = pc_colour_of_ansi(c.bg, default_background);
      // Swapped after both colours are resolved, so a reversed cell in the terminal's own colours
      // comes out black on light gray where the default background is black.
      if (c.reverse) std::swap(cell.colour, cell.background);
    }
  return grid;
}

TextGrid grid_of(const Session& s) {
  TextGrid grid = grid_of_cells([&](int x, int y) { return s.cell(x, y); }, s.columns(), s.rows());
  if (s.cursor_visible()) grid.cursor = CellPos{s.cursor().x, s.cursor().y};
  return grid;
}

// The colour bulletin typed to an ANSI terminal of the PC's character set
// tall enough for all of it, and its first 25 rows, as a board shows its
// first page. The terminal's own background is white, as a light terminal's:
// any cell the bulletin leaves in it shows.
TextGrid grid_of_colour_bulletin(const std::string& bytes) {
  render_check::Emulator terminal(80, 70, console::Charset::cp437);
  terminal.feed(bytes);
  return grid_of_cells([&](int x, int y) { return terminal.cell(x, y); }, 80, 25, white);
}

Picture picture(const Session& s, const std::string& name, const std::string& title) {
  return {name + ".svg", svg_of(grid_of(s), title)};
}

// One settings menu: the key that opens it from the main menu, its picture's file name without
// ".svg", and the title, which must equal the whole text of row 1.
struct SettingsMenu {
  char key;
  std::string name;
  std::string title;
  int prompt_row;
};

const SettingsMenu settings_menus[] = {
    {'1', "passwords", "System Operator's Passwords", 7},
    {'2', "paths", "File/Message Paths", 7},
    {'3', "modem", "Modem Handling", 7},
    {'4', "miscellaneous", "Miscellaneous", 17},
};

constexpr const char* key_prompt = "-/\\-:";  // row text drops the prompt's trailing blank

// Just after a "0" the menu being left may still be on the screen, but its row 1 holds another
// title, so the wait cannot end too early.
void await_main_menu(Session& s) {
  await_row(s, 1, "Skarnvel Configuration");
  await_row(s, 10, key_prompt);
}

void take_setup_pictures(const ScratchFolder& folder, const Inputs& inputs, std::vector<Picture>& out) {
  Session s({.program = inputs.setup, .directory = folder.path});
  await_row(s, 11, std::string(20, ' ') + "Configuration Set-Up for Version 1.0");
  out.push_back(picture(s, "title", "setup: title screen"));
  if (!s.send(" ")) fail(s, "setup takes no key");
  await_main_menu(s);
  out.push_back(picture(s, "main_menu", "setup: main menu"));
  for (const SettingsMenu& menu : settings_menus) {
    if (!s.send(std::string(1, menu.key))) fail(s, "setup takes no key");
    await_row(s, 1, menu.title);
    await_row(s, menu.prompt_row, key_prompt);
    out.push_back(picture(s, menu.name, "setup: " + menu.title));
    // "0" goes back to the main menu from here but ends setup when sent there, so the main menu
    // must be up before the next key.
    if (!s.send("0")) fail(s, "setup takes no key");
    await_main_menu(s);
  }
  if (!s.send("0")) fail(s, "setup takes no key");
  expect_exit_0(s, "setup");
  // The session's screen can still be read after the program has ended.
  await_row(s, 11, std::string(23, ' ') + "Configuration Set-Up Complete");
  out.push_back(picture(s, "completion", "setup: completion screen"));
}

void take_bulletin_pictures(const ScratchFolder& folder, const Inputs& inputs, std::vector<Picture>& out) {
  // Waited for to its end, so that USERFILE.VZ is complete before bulletin starts.
  Session maker({.program = inputs.make_userfile, .args = {"USERFILE.VZ"}, .directory = folder.path});
  expect_exit_0(maker, "make_userfile");
  Session s({.program = inputs.bulletin, .directory = folder.path});
  expect_exit_0(s, "bulletin");
  await_row(s, 3, "1 2 3 4 5");
  out.push_back(picture(s, "bulletin", "bulletin: progress screen"));
  out.push_back({"bulletin_file.svg", svg_of(grid_of_text_file(read_bytes(folder.file("VZBG10.TXT"))),
                                             "bulletin: the first lines of VZBG10.TXT")});
  // This run's own screen is not pictured, only the file it writes.
  Session colour({.program = inputs.bulletin, .args = {"--ansi"}, .directory = folder.path});
  expect_exit_0(colour, "bulletin --ansi");
  out.push_back({"bulletin_colour.svg", svg_of(grid_of_colour_bulletin(read_bytes(folder.file("VZBG10.ANS"))),
                                               "bulletin: the first lines of VZBG10.ANS on a light ANSI terminal")});
}

}  // namespace

// Gives ten pictures: seven of setup (title, main menu, four settings menus, completion) and three
// of bulletin.
std::vector<Picture> take_pictures(const Inputs& inputs) {
  ScratchFolder folder;
  write_bytes(folder.file("CONFIG10.VZ"), read_bytes(inputs.config));
  std::vector<Picture> pictures;
  take_setup_pictures(folder, inputs, pictures);
  take_bulletin_pictures(folder, inputs, pictures);
  return pictures;
}

void write_pictures(const std::vector<Picture>& pictures, const std::string& folder) {
  fs::create_directories(folder);
  for (const Picture& p : pictures) write_bytes(folder + "/" + p.file_name, p.svg);
}

std::vector<std::string> stale_files(const std::vector<Picture>& pictures, const std::string& folder) {
  std::vector<std::string> stale;
  for (const Picture& p : pictures) {
    const std::string path = folder + "/" + p.file_name;
    // The check for existence comes first because read_bytes throws on a missing file.
    if (!fs::exists(path) || read_bytes(path) != p.svg) stale.push_back(p.file_name);
  }
  // With an error code a missing folder gives an empty loop instead of an exception; its pictures
  // are already listed as missing.
  std::error_code none;
  for (const auto& entry : fs::directory_iterator(folder, none)) {
    const std::string name = entry.path().filename().string();
    const bool taken = std::any_of(pictures.begin(), pictures.end(), [&](const Picture& p) { return p.file_name == name; });
    if (entry.path().extension() == ".svg" && !taken) stale.push_back(name);
  }
  // Directory entries come in no set order, so sorting keeps the result the same from run to run.
  std::sort(stale.begin(), stale.end());
  return stale;
}

}  // namespace screen_pictures

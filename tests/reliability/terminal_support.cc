/*
 * Runs setup in a pseudo-terminal and judges it from outside, by its system call and by the cells
 * on its screen. Options start a session, go_to feeds it keys, and between keys wait_idle combines
 * pumped output with waiting_state so that each key meets a finished screen. At a settings menu,
 * menu_values reads the rows back and shown_value builds the same text from a Config, so the two
 * can be compared directly. Both lean on the settings_menus table, whose labels must match the
 * screen cell for cell.
 */
#include "terminal_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "console/text/cp437.h"

namespace reliability {

using pty_test::Millis;
using pty_test::Session;

pty_test::Options setup_options(const Folder& folder, std::vector<std::string> env) {
  pty_test::Options o;
  o.program = SETUP_BINARY;
  o.directory = folder.path;
  o.env = std::move(env);
  return o;
}

// Reads /proc/PID/syscall: waiting for a key is poll (7) or ppoll (271) with
// no time limit.
Waiting waiting_state(pid_t pid) {
  // The fields are the call number, then its arguments in hex; the third argument is the timeout
  // for poll and ppoll alike.
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string nr, fds, nfds, timeout;
  if (!(in >> nr)) return Waiting::unknown;
  if (nr == "running") return Waiting::other;
  if (!(in >> fds >> nfds >> timeout)) return Waiting::unknown;
  // poll's timeout is an int, so only the low 32 bits count: -1 matches whether it shows as
  // 0xffffffff or 0xffffffffffffffff.
  if (nr == "7") return (std::stoull(timeout, nullptr, 16) & 0xffffffffULL) == 0xffffffffULL ? Waiting::key : Waiting::other;
  // ppoll takes a pointer to its time limit, so a null pointer means no limit.
  if (nr == "271") return timeout == "0x0" ? Waiting::key : Waiting::other;
  if (nr == "1") return Waiting::write;
  return Waiting::other;
}

bool wait_idle(Session& s, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int idle_seen = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::size_t got = s.pump();
    if (!s.running()) return false;
    Waiting w = waiting_state(s.pid());
    // The fallback gets the whole timeout afresh, so the total wait can exceed what the caller
    // asked for.
    if (w == Waiting::unknown) return s.wait_quiet(Millis(250), timeout);
    // Output or another state sets the count back to zero, since a single sighting may fall
    // between two draws.
    idle_seen = w == Waiting::key && got == 0 ? idle_seen + 1 : 0;
    if (idle_seen >= 2) {
      s.pump();
      return true;
    }
    std::this_thread::sleep_for(Millis(idle_seen > 0 ? 5 : 2));
  }
  return false;
}

// Keys add up from the title: " 4212" is a key past the title, 4 for the menu, 2 for the item,
// then 12 typed at the prompt. Other tests pick entries by index, so the order matters.
const Place places[] = {
    {"TitleScreen", "", "Configuration Set-Up for Version 1.0"},
    {"MainMenu", " ", "Skarnvel Configuration"},
    {"SettingsMenu", " 3", "Modem Handling"},
    {"LinePrompt", " 21C:\\NEW", "Path/Dir that main files are located  -/\\-: C:\\NEW"},
    {"MaskedPrompt", " 11new", "New access password  -/\\-: ***"},
    {"NumberPrompt", " 4212", "Minutes per caller each login? (45) -/\\-: 12"},
    {"OneKeyPrompt", " 43", "Have new users automatically validated?  -/\\-: "},
};
const std::size_t place_count = std::size(places);

::testing::AssertionResult go_to(Session& s, const Place& place) {
  // The session must still be at the title, because the keys of a place count from there.
  if (!s.wait_for_text("Configuration Set-Up for Version 1.0") || !wait_idle(s))
    return ::testing::AssertionFailure() << "no title screen:\n" << s.screen_dump();
  // One key at a time, each on the screen it belongs to.
  for (const char* k = place.keys; *k != '\0'; ++k) {
    if (!s.send(std::string_view(k, 1)) || !wait_idle(s))
      return ::testing::AssertionFailure() << "setup did not take key '" << *k << "' on the way to " << place.name
                                           << ":\n" << s.screen_dump();
  }
  if (!s.wait_for_text(place.shows)) return ::testing::AssertionFailure() << "not at " << place.name << ":\n" << s.screen_dump();
  return ::testing::AssertionSuccess();
}

// Each label runs up to its value, closing blank included, because its length gives the value's
// column: the 24 characters of the first label put the password at column 25.
const std::array<MenuView, 4> settings_menus = {{
    {"System Operator's Passwords",
     {{"1) 1st Password       > ", &setup::config_field(&Config::access_password), Shown::masked},
      {"2) 2nd Password       > ", &setup::config_field(&Config::sysop_password), Shown::masked}}},
    {"File/Message Paths",
     {{"1) Path/Dir of Files          > ", &setup::config_field(&Config::files_path), Shown::text},
      {"2) Path/Dir of Messages       > ", &setup::config_field(&Config::messages_path), Shown::text}}},
    {"Modem Handling",
     {{"1)  Com Port                   > ", &setup::config_field(&Config::com_port), Shown::text},
      {"2)  Maximum Baud Rate          > ", &setup::config_field(&Config::max_baud_rate), Shown::text}}},
    {"Miscellaneous",
     {{"1)  Hours Between Calls        > ", &setup::config_field(&Config::hours_between_calls), Shown::text},
      {"2)  Minutes/Time per call      > ", &setup::config_field(&Config::minutes_per_call), Shown::number},
      {"3)  New Users Auto-Validated   > ", &setup::config_field(&Config::new_users_validated), Shown::text},
      {"4)  Remote Pswrd (Staff Room)  > ", &setup::config_field(&Config::staff_room_password), Shown::masked},
      {"5)  System Operator's Handle   > ", &setup::config_field(&Config::sysop_handle), Shown::text},
      {"6)  Name of Complex Building   > ", &setup::config_field(&Config::complex_name), Shown::text},
      {"7)  Use QUICK-LOGIN at load-up > ", &setup::config_field(&Config::quick_login), Shown::text},
      {"8)  Minimum Post/Call Ratio    > ", &setup::config_field(&Config::min_post_call_ratio), Shown::number}}},
}};

namespace {

// Applied to screen cells and expected glyphs alike, so a no-break space equals a blank on both
// sides.
char32_t blank_or(char32_t c) { return c == U'\u00a0' ? U' ' : c; }

std::u32string trimmed(std::u32string text) {
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return text;
}

std::u32string cells_from(const Session& s, int x, int y) {
  std::u32string text;
  for (int col = x; col <= s.columns(); ++col) text += blank_or(s.code_point(col, y));
  return text;
}

bool row_starts_with(const Session& s, int y, std::string_view ascii) {
  for (std::size_t i = 0; i < ascii.size(); ++i)
    if (s.code_point(static_cast<int>(i) + 1, y) != static_cast<char32_t>(ascii[i])) return false;
  return true;
}

}  // namespace

std::optional<std::vector<std::u32string>> menu_values(const Session& s, int* menu) {
  pty_test::CursorPos at = s.cursor();
  // The prompt fills columns 1 to 6, so the cursor stands at 7 with blanks after it; text already
  // typed there means no menu waiting for a choice.
  if (at.x != 7 || !row_starts_with(s, at.y, "-/\\-: ") || trimmed(cells_from(s, 7, at.y)) != U"") return std::nullopt;
  for (std::size_t m = 0; m < settings_menus.size(); ++m) {
    const MenuView& view = settings_menus[m];
    if (s.row_text(1) != view.title) continue;
    std::vector<std::u32string> values;
    for (const MenuItemView& item : view.items) {
      std::string_view label = item.label;
      int row = 0;
      // Rows count from 1, so 0 can stand for not found; the search stays between the title and
      // the prompt.
      for (int y = 3; y < at.y && row == 0; ++y)
        if (row_starts_with(s, y, label)) row = y;
      if (row == 0) return std::nullopt;
      values.push_back(trimmed(cells_from(s, static_cast<int>(label.size()) + 1, row)));
    }
    if (menu != nullptr) *menu = static_cast<int>(m);
    return values;
  }
  return std::nullopt;
}

std::u32string shown_value(const Config& c, const MenuItemView& item) {
  std::u32string text;
  if (item.shown == Shown::number) {
    for (char ch : std::to_string(c.*item.field->number)) text += static_cast<char32_t>(ch);
    return text;
  }
  const std::string& value = c.*item.field->text;
  if (item.shown == Shown::masked) return trimmed(std::u32string(value.size(), U'*'));
  // unsigned char keeps bytes from 0x80 up from turning negative before the glyph lookup.
  for (unsigned char ch : value) text += blank_or(console::cp437_glyph(ch));
  return trimmed(text);
}

std::string utf8_of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) out += pty_test::utf8(c);
  return out;
}

}  // namespace reliability

// setup in a pseudo-terminal for the reliability tests: waiting until the
// program waits for a key, finding its way to each kind of prompt, and
// reading the settings a menu screen shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reliability_support.h"
#include "tests/support/pty_session.h"

namespace reliability {

pty_test::Options setup_options(const Folder& folder, std::vector<std::string> env = {});

// Pumps output until the program sits waiting for a key with nothing left
// to read or to draw: the kernel shows it in poll without a time limit,
// twice in a row with no output in between. Where the system does not show
// that, waits until the output has been quiet for a while instead. False
// when the program ended or the wait timed out.
bool wait_idle(pty_test::Session& s, pty_test::Millis timeout = pty_test::Millis(10000));

// What the kernel shows the process doing: waiting for a key (poll without
// a time limit), blocked writing (write), something else, or unknown where
// /proc does not tell.
enum class Waiting { key, write, other, unknown };
Waiting waiting_state(pid_t pid);

// What a sysop's key does at each kind of place, for the signal and
// hang-up tables.
struct Place {
  const char* name;
  const char* keys;      // from the title screen on: keys that lead there
  const char* shows;     // text the screen shows once there
};
extern const Place places[];
extern const std::size_t place_count;

// Starts setup and goes to place; false (with a message) when it does not
// get there.
::testing::AssertionResult go_to(pty_test::Session& s, const Place& place);

// A settings menu as it shows the settings: the field of each item's row
// and how the value is shown.
enum class Shown { text, masked, number };
struct MenuItemView {
  const char* label;     // from column 1: the item's number, ")" and label
  const setup::ConfigField* field;  // its line of the file
  Shown shown;
};
struct MenuView {
  const char* title;
  std::vector<MenuItemView> items;
};
extern const std::array<MenuView, 4> settings_menus;

// The values a settings menu shows while it waits at its key prompt, as
// code points with trailing blanks dropped; nullopt when the screen is no
// settings menu at its prompt. *menu gets the menu's index.
std::optional<std::vector<std::u32string>> menu_values(const pty_test::Session& s, int* menu);

// How a field's value must look on its menu row: each byte as its glyph
// (blank for the characters shown as blanks), stars for a password, the
// number in decimal; trailing blanks dropped.
std::u32string shown_value(const Config& c, const MenuItemView& item);

std::string utf8_of(const std::u32string& text);

}  // namespace reliability

/*
 * Windows key events are translated into the bytes a PC program reads, and the results are
 * compared with expected lists. An event goes through translate_key_event, and append_pc_codes
 * flattens the outcome into a vector: one byte for a character, 0 and a code for a key without
 * one, or nothing at all. A parameterized test runs through the table of single events, and a
 * separate test joins several events as a paste does.
 */
#include "console/windows_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

#include "tests/support/pc_codes.h"

namespace console {
namespace {

// The bytes read_key gives for the event: a key without a character is 0
// and its PC scan code.
std::vector<int> pc_codes(const WindowsKeyEvent& e) {
  std::vector<int> out;
  test_support::append_pc_codes(out, translate_key_event(e));
  return out;
}

struct Case {
  const char* what;
  WindowsKeyEvent event;
  std::vector<int> codes;
};

// gtest prints a parameter through this operator, so a failing test names its table row.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.what; }

constexpr std::uint32_t left_ctrl = left_ctrl_pressed;
// Right Alt alone makes a letter an Alt key (Alt-A gives 0, 30); with left Ctrl added the typed
// character counts, so the German AltGr-Q gives '@'.
constexpr std::uint32_t altgr = right_alt_pressed | left_ctrl_pressed;  // as Windows reports AltGr

// Virtual keys, scan codes and characters as Windows (and wine) report them.
const Case cases[] = {
    {"letter", {true, 65, 30, u'a', 0}, {'a'}},
    {"capital letter with Shift", {true, 65, 30, u'A', shift_pressed}, {'A'}},
    {"key up gives nothing", {false, 65, 30, u'a', 0}, {}},
    {"Enter", {true, 13, 28, 13, 0}, {13}},
    {"Backspace", {true, 8, 14, 8, 0}, {8}},
    {"Esc with its character", {true, 27, 1, 27, 0}, {27}},
    {"Esc without a character (wine)", {true, 27, 1, 0, 0}, {27}},
    {"Ctrl-C with its character", {true, 67, 46, 3, left_ctrl}, {3}},
    {"Ctrl-C with right Ctrl", {true, 67, 46, 3, right_ctrl_pressed}, {3}},
    {"Ctrl-C without a character", {true, 67, 46, 0, left_ctrl}, {3}},
    {"Up", {true, 38, 72, 0, 0}, {0, 72}},
    {"Down", {true, 40, 80, 0, 0}, {0, 80}},
    {"Left", {true, 37, 75, 0, 0}, {0, 75}},
    {"Right", {true, 39, 77, 0, 0}, {0, 77}},
    {"Home on the keypad, Num Lock off", {true, 36, 71, 0, 0}, {0, 71}},
    {"End", {true, 35, 79, 0, 0x100}, {0, 79}},
    {"Page Up", {true, 33, 73, 0, 0}, {0, 73}},
    {"Page Down", {true, 34, 81, 0, 0}, {0, 81}},
    {"Insert", {true, 45, 82, 0, 0}, {0, 82}},
    {"Delete with a character 127 from some consoles", {true, 46, 83, 127, 0}, {0, 83}},
    {"F1", {true, 112, 59, 0, 0}, {0, 59}},
    {"F10", {true, 121, 68, 0, 0}, {0, 68}},
    {"F12", {true, 123, 88, 0, 0}, {0, 134}},
    {"keypad 7 with Num Lock on", {true, 103, 71, u'7', 0}, {'7'}},
    {"Shift-Tab", {true, 9, 15, 9, shift_pressed}, {0, 15}},
    {"Tab", {true, 9, 15, 9, 0}, {9}},
    {"Alt-X", {true, 88, 45, u'x', left_alt_pressed}, {0, 45}},
    {"Alt-A with right Alt alone", {true, 65, 30, 0, right_alt_pressed}, {0, 30}},
    {"Alt with a digit gives nothing", {true, 49, 2, u'1', left_alt_pressed}, {}},
    {"AltGr-Q types @ (German layout)", {true, 81, 16, u'@', altgr}, {'@'}},
    {"AltGr-E types the euro sign, not in code page 437", {true, 69, 18, 0x20AC, altgr}, {}},
    {"AltGr with a letter that types nothing is no control character", {true, 81, 16, 0, altgr}, {}},
    {"Ctrl with the ; key, no character", {true, 0xBA, 39, 0, left_ctrl}, {}},
    {"e acute", {true, 0, 0, 0x00E9, 0}, {130}},
    {"u umlaut", {true, 0, 0, 0x00FC, 0}, {129}},
    {"double horizontal line", {true, 0, 0, 0x2550, 0}, {205}},
    {"the glyph of character 1 is not Ctrl-A", {true, 0, 0, 0x263A, 0}, {}},
    {"half of a surrogate pair", {true, 0, 0, 0xD83D, 0}, {}},
    {"bare Shift", {true, 16, 42, 0, shift_pressed}, {}},
    {"bare Ctrl", {true, 17, 29, 0, left_ctrl}, {}},
    {"bare Alt", {true, 18, 56, 0, left_alt_pressed}, {}},
    {"Caps Lock", {true, 20, 58, 0, 0x80}, {}},
};

class WindowsKeys : public testing::TestWithParam<Case> {};

TEST_P(WindowsKeys, GivesThePcCodes) { EXPECT_EQ(pc_codes(GetParam().event), GetParam().codes); }

// Makes a separate test of each table row, so one failing key does not hide another.
INSTANTIATE_TEST_SUITE_P(Table, WindowsKeys, testing::ValuesIn(cases));

// A paste is one key-down event per character; each gives its byte.
TEST(WindowsKeysPaste, EachCharacterOfAPasteGivesItsByte) {
  std::vector<int> got;
  // The view leaves out the literal's closing zero, which a loop over the array itself would visit
  // as a fifth character.
  for (char16_t ch : std::u16string_view(u"1\u00E9 x")) {
    // Key-up events are sent too and must add nothing: eight events give four bytes.
    for (bool down : {true, false}) {
      // Virtual key and scan code are 0, so the character alone decides the result; U+00E9 becomes
      // 130, its code page 437 byte.
      std::vector<int> codes = pc_codes(WindowsKeyEvent{down, 0, 0, ch, 0});
      got.insert(got.end(), codes.begin(), codes.end());
    }
  }
  // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(got, (std::vector<int>{'1', 130, ' ', 'x'}));
}

}  // namespace
}  // namespace console

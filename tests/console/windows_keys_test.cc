#include "console/keys/windows_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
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
    {"Alt-1", {true, 49, 2, u'1', left_alt_pressed}, {0, 120}},
    {"Alt-5 with right Alt, no character", {true, 53, 6, 0, right_alt_pressed}, {0, 124}},
    {"Alt with the key of 2 on a layout where it types e acute", {true, 50, 3, 0x00E9, left_alt_pressed}, {0, 121}},
    {"Alt with the key of F on a Cyrillic layout", {true, 70, 33, 0x0430, left_alt_pressed}, {0, 33}},
    {"Alt-Shift-1 types ! and gives nothing, as Esc ! does", {true, 49, 2, u'!', left_alt_pressed | shift_pressed}, {}},
    {"Alt-Space gives nothing", {true, 32, 57, u' ', left_alt_pressed}, {}},
    {"Alt with the ; key gives nothing", {true, 0xBA, 39, u';', left_alt_pressed}, {}},
    {"Alt-Enter is Esc and Enter", {true, 13, 28, 13, left_alt_pressed}, {27, 13}},
    {"Alt-Backspace is Esc and Backspace", {true, 8, 14, 8, left_alt_pressed}, {27, 8}},
    {"Alt-Esc is Esc twice", {true, 27, 1, 27, left_alt_pressed}, {27, 27}},
    {"Alt-Shift-Tab is Esc and Shift-Tab", {true, 9, 15, 9, left_alt_pressed | shift_pressed}, {27, 0, 15}},
    {"Ctrl-Alt-A typing Ctrl-A is Esc and Ctrl-A", {true, 65, 30, 1, altgr}, {27, 1}},
    {"Alt with a character from 128 up is Esc and it", {true, 0xC0, 39, 0x00F6, left_alt_pressed}, {27, 148}},
    {"Alt-Up is Up", {true, 38, 72, 0, left_alt_pressed | enhanced_key}, {0, 72}},
    {"Alt with keypad 1, Num Lock on, is part of a character's number", {true, 0x61, 79, u'1', left_alt_pressed}, {}},
    {"Alt with keypad 1, Num Lock off, is no End", {true, 35, 79, 0, left_alt_pressed}, {}},
    {"Alt with keypad 5, Num Lock off", {true, 0x0C, 76, 0, left_alt_pressed}, {}},
    {"Alt with keypad 9, Num Lock off, is no Page Up", {true, 33, 73, 0, left_alt_pressed}, {}},
    {"Alt with keypad 2, Num Lock off, is no Down", {true, 40, 80, 0, left_alt_pressed}, {}},
    {"Alt with keypad 0, Num Lock off, is no Insert", {true, 45, 82, 0, left_alt_pressed}, {}},
    {"Alt with the keypad's point, Num Lock off, is no Delete", {true, 46, 83, 0, left_alt_pressed}, {}},
    {"Alt with keypad 0, Num Lock on", {true, 0x60, 82, u'0', left_alt_pressed}, {}},
    {"Alt with keypad -, not Alt with -", {true, 0x6D, 74, u'-', left_alt_pressed}, {}},
    {"Alt with the End key beside the keypad is End", {true, 35, 79, 0, left_alt_pressed | enhanced_key}, {0, 79}},
    {"Alt let go after a number on the keypad gives its character", {false, 18, 56, 0x00E4, 0}, {132}},
    {"Alt let go after a number of a control character", {false, 18, 56, 13, 0}, {13}},
    {"Alt let go with a character outside code page 437", {false, 18, 56, 0x20AC, 0}, {}},
    {"Alt let go alone", {false, 18, 56, 0, 0}, {}},
    {"another key let go with a character", {false, 0x61, 79, u'1', 0}, {}},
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

// The PC's codes of Alt with each letter run along the rows of its
// keyboard; Ctrl with a letter is 1 to 26. Both by the virtual key, when the
// console gives no character.
TEST(WindowsKeysLetters, EveryLetterWithAltAndWithCtrl) {
  struct KeyboardRow {
    const char* letters;
    int first_code;
  };
  const KeyboardRow rows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  int letters = 0;
  for (const KeyboardRow& row : rows) {
    for (int i = 0; row.letters[i] != '\0'; ++i, ++letters) {
      const auto vk = static_cast<std::uint16_t>(row.letters[i]);
      EXPECT_EQ(pc_codes({true, vk, 0, 0, left_alt_pressed}), (std::vector<int>{0, row.first_code + i}))
          << "Alt-" << row.letters[i];
      EXPECT_EQ(pc_codes({true, vk, 0, 0, right_ctrl_pressed}), (std::vector<int>{vk - 'A' + 1}))
          << "Ctrl-" << row.letters[i];
    }
  }
  EXPECT_EQ(letters, 26);
}

// The top row with Alt: 1 to 9, 0, minus and equals give 120 to 131, as on
// the PC and from the POSIX decoder.
TEST(WindowsKeysTopRow, AltWithEachKeyOfTheTopRow) {
  struct TopRowKey {
    std::uint16_t virtual_key;
    char16_t character;
  };
  const TopRowKey top_row[] = {{'1', u'1'}, {'2', u'2'}, {'3', u'3'}, {'4', u'4'}, {'5', u'5'}, {'6', u'6'},
                               {'7', u'7'}, {'8', u'8'}, {'9', u'9'}, {'0', u'0'},
                               {0xBD, u'-'},   // VK_OEM_MINUS
                               {0xBB, u'='}};  // VK_OEM_PLUS
  int code = 120;
  for (const TopRowKey& k : top_row) {
    EXPECT_EQ(pc_codes({true, k.virtual_key, 0, k.character, left_alt_pressed}), (std::vector<int>{0, code}))
        << "Alt with " << static_cast<char>(k.character);
    if (k.virtual_key == k.character) {  // a digit: by its virtual key when the console gives no character
      EXPECT_EQ(pc_codes({true, k.virtual_key, 0, 0, left_alt_pressed}), (std::vector<int>{0, code}))
          << "Alt with " << static_cast<char>(k.character) << ", no character";
    }
    ++code;
  }
}

// A key held down: the console may merge its repeats into one event with a
// repeat count, which gives the key that many times.
TEST(WindowsKeysRepeat, AHeldKeyGivesItsKeysOnceForEachRepeat) {
  struct RepeatCase {
    const char* what;
    WindowsKeyEvent event;
    int repeats;  // how often keys come: each time counts as a key pending
    std::vector<int> codes;
  };
  const RepeatCase cases[] = {
      {"Backspace held for 5", {true, 8, 14, 8, 0, 5}, 5, {8, 8, 8, 8, 8}},
      {"Left held for 3", {true, 37, 75, 0, enhanced_key, 3}, 3, {0, 75, 0, 75, 0, 75}},
      {"Alt-Backspace held for 2", {true, 8, 14, 8, left_alt_pressed, 2}, 2, {27, 8, 27, 8}},
      {"a count of 0 is one key", {true, 65, 30, u'a', 0, 0}, 1, {'a'}},
      {"a key let go gives nothing, whatever its count", {false, 65, 30, u'a', 0, 4}, 0, {}},
      {"a bare Shift held gives nothing", {true, 16, 42, 0, shift_pressed, 9}, 0, {}},
  };
  for (const RepeatCase& c : cases) {
    HeldKeys held = held_keys_of(c.event);
    std::vector<int> got;
    DecodedKeys keys;
    int repeats = 0;
    for (; take_repeat(held, keys); ++repeats) test_support::append_pc_codes(got, keys);
    EXPECT_EQ(repeats, c.repeats) << c.what;
    EXPECT_EQ(got, c.codes) << c.what;
  }
}

// An SSH session into Windows: the console turns an Esc that arrives
// together with a key into Alt and the key, wrapped in the modifier keys'
// own events (down before, up after). Each gives what the POSIX decoder
// gives for the same bytes.
TEST(WindowsKeysEscape, EscAndAKeyInOnePacketAsThePosixDecoderTakesThem) {
  struct Packet {
    const char* bytes;
    std::uint16_t virtual_key;
    char16_t character;
    std::uint32_t modifiers;  // of the key, as the console sets them
    std::vector<int> codes;
  };
  const Packet packets[] = {
      {"\x1bx", 'X', u'x', left_alt_pressed, {0, 45}},
      {"\x1bX", 'X', u'X', left_alt_pressed | shift_pressed, {0, 45}},
      {"\x1bz", 'Z', u'z', left_alt_pressed, {0, 44}},
      {"\x1b" "1", '1', u'1', left_alt_pressed, {0, 120}},
      {"\x1b" "0", '0', u'0', left_alt_pressed, {0, 129}},
      {"\x1b-", 0xBD, u'-', left_alt_pressed, {0, 130}},
      {"\x1b=", 0xBB, u'=', left_alt_pressed, {0, 131}},
      {"\x1b!", '1', u'!', left_alt_pressed | shift_pressed, {}},
      {"\x1b;", 0xBA, u';', left_alt_pressed, {}},
      {"\x1b\r", 13, 13, left_alt_pressed, {27, 13}},
      {"\x1b\t", 9, 9, left_alt_pressed, {27, 9}},
      {"\x1b\x1b", 27, 27, left_alt_pressed, {27, 27}},
      {"\x1b\x7f", 8, 8, left_alt_pressed, {27, 8}},
      {"\x1b\x01", 'A', 1, left_alt_pressed | left_ctrl_pressed, {27, 1}},
      {"\x1b\x1a", 'Z', 26, left_alt_pressed | left_ctrl_pressed, {27, 26}},
      {"\x1b\xc3\xa9", 0, 0x00E9, left_alt_pressed, {27, 130}},
  };
  for (const Packet& p : packets) {
    KeyDecoder posix = key_decoder_for(Charset::utf8);
    std::vector<int> posix_codes;
    for (const char* b = p.bytes; *b != '\0'; ++b)
      test_support::append_pc_codes(posix_codes, decode_byte(posix, static_cast<unsigned char>(*b), std::chrono::milliseconds{0}));
    test_support::append_pc_codes(posix_codes, decode_timeout(posix, escape_timeout));

    // The events in the console's order: Shift, Alt and Ctrl down, the key
    // down and up, then the modifiers up again.
    struct Modifier {
      std::uint32_t bit;
      std::uint16_t virtual_key;
    };
    const Modifier modifiers[] = {{shift_pressed, 16}, {left_alt_pressed, 18}, {left_ctrl_pressed, 17}};
    std::vector<WindowsKeyEvent> events;
    std::uint32_t state = 0;
    for (const Modifier& m : modifiers) {
      if ((p.modifiers & m.bit) == 0) continue;
      state |= m.bit;
      events.push_back({true, m.virtual_key, 0, 0, state});
    }
    events.push_back({true, p.virtual_key, 0, p.character, state});
    events.push_back({false, p.virtual_key, 0, p.character, state});
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) {
      if ((p.modifiers & m->bit) == 0) continue;
      state &= ~m->bit;
      events.push_back({false, m->virtual_key, 0, 0, state});
    }
    std::vector<int> got;
    for (const WindowsKeyEvent& e : events) test_support::append_pc_codes(got, translate_key_event(e));
    const int byte = static_cast<unsigned char>(p.bytes[1]);
    EXPECT_EQ(posix_codes, p.codes) << "POSIX: Esc and byte " << byte;
    EXPECT_EQ(got, p.codes) << "Windows: Esc and byte " << byte;
  }
}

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

// A pasted character that is on no key of the layout comes as the console
// would type it with Alt and the keypad: Alt down, its number in the
// console's code page on the keypad, and the character with the Alt key-up.
TEST(WindowsKeysPaste, ACharacterOnNoKeyComesWithTheAltKeyUp) {
  const std::uint16_t numpad[] = {0x62, 0x60, 0x65};  // 2, 0, 5: the double horizontal line
  std::vector<WindowsKeyEvent> events{{true, 18, 56, 0, left_alt_pressed}};
  for (std::uint16_t vk : numpad) {
    events.push_back({true, vk, 0, 0, left_alt_pressed});
    events.push_back({false, vk, 0, 0, left_alt_pressed});
  }
  events.push_back({false, 18, 56, 0x2550, 0});
  std::vector<int> got;
  for (const WindowsKeyEvent& e : events) test_support::append_pc_codes(got, translate_key_event(e));
  EXPECT_EQ(got, (std::vector<int>{205}));
}

}  // namespace
}  // namespace console

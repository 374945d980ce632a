#include "console/keys/windows_keys.h"

#include "console/text/cp437.h"
#include "console/keys/pc_keys.h"

namespace console {

namespace {

struct VirtualKey {
  std::uint16_t virtual_key;
  unsigned char scan_code;  // the PC's
};

// Keys without a character code, by Windows virtual key (the same keys on
// the keypad with Num Lock off, so no "enhanced" flag is needed).
constexpr VirtualKey extended_keys[] = {
    {0x21, scan::page_up},   {0x22, scan::page_down}, {0x23, scan::end},  {0x24, scan::home},
    {0x25, scan::left},      {0x26, scan::up},        {0x27, scan::right}, {0x28, scan::down},
    {0x2D, scan::insert},    {0x2E, scan::del},
    {0x70, scan::f1}, {0x71, scan::f2}, {0x72, scan::f3}, {0x73, scan::f4}, {0x74, scan::f5},
    {0x75, scan::f6}, {0x76, scan::f7}, {0x77, scan::f8}, {0x78, scan::f9}, {0x79, scan::f10},
    {0x7A, scan::f11}, {0x7B, scan::f12},
};

constexpr std::uint16_t vk_tab = 0x09;
constexpr std::uint16_t vk_clear = 0x0C;  // keypad 5 with Num Lock off
constexpr std::uint16_t vk_alt = 0x12;    // VK_MENU
constexpr std::uint16_t vk_escape = 0x1B;
constexpr std::uint16_t vk_page_up = 0x21;
constexpr std::uint16_t vk_down = 0x28;
constexpr std::uint16_t vk_insert = 0x2D;
constexpr std::uint16_t vk_delete = 0x2E;
constexpr std::uint16_t vk_numpad_0 = 0x60;
constexpr std::uint16_t vk_divide = 0x6F;  // the last key of the numeric keypad

bool is_letter(std::uint16_t vk) { return vk >= 'A' && vk <= 'Z'; }
bool is_digit(std::uint16_t vk) { return vk >= '0' && vk <= '9'; }
bool is_control_character(char16_t ch) { return ch >= 1 && ch < 32; }

// A key of the numeric keypad: its digits and signs, and with Num Lock off
// the cursor keys and Clear that are not their enhanced twins.
bool is_keypad_key(const WindowsKeyEvent& e) {
  if (e.virtual_key >= vk_numpad_0 && e.virtual_key <= vk_divide) return true;
  const bool cursor_key = (e.virtual_key >= vk_page_up && e.virtual_key <= vk_down) || e.virtual_key == vk_insert ||
                          e.virtual_key == vk_delete || e.virtual_key == vk_clear;
  return cursor_key && (e.control_state & enhanced_key) == 0;
}

// A typed UTF-16 unit as a PC key: a control character as it is, anything
// else as its character of code page 437 (none when it has none).
DecodedKeys character_key(char16_t ch) {
  if (ch == 0) return {};  // a bare modifier, a lock key, or another key without a character
  if (ch < 0x100 && is_control_byte(static_cast<unsigned char>(ch))) return decoded_character(static_cast<unsigned char>(ch));
  int pc = cp437_from_unicode(ch);  // a surrogate half is in no code page
  if (pc < 0) return {};
  return decoded_character(static_cast<unsigned char>(pc));
}

// The key without Alt: Esc, Shift-Tab or the character typed. Ctrl with a
// letter is its control character, whether or not the console filled it in
// (not with Alt: Ctrl and Alt is AltGr, which types characters).
DecodedKeys key_without_alt(const WindowsKeyEvent& e, bool ctrl, bool alt, bool shift) {
  // Esc by its virtual key: not every console gives it its character.
  if (e.virtual_key == vk_escape) return decoded_character(key::escape);
  if (e.virtual_key == vk_tab && shift) return decoded_extended(scan::shift_tab);
  char16_t ch = e.character;
  if (ch == 0 && ctrl && !alt && is_letter(e.virtual_key)) ch = static_cast<char16_t>(e.virtual_key - 'A' + 1);
  return character_key(ch);
}

// The character whose key Alt is held with, for its PC code: the one typed
// when it is ASCII, otherwise the letter or digit of the key (a layout whose
// keys type other letters, or a console that gives no character).
unsigned char alt_key_character(const WindowsKeyEvent& e) {
  if (e.character >= 0x20 && e.character < 0x7F) return static_cast<unsigned char>(e.character);
  if (is_letter(e.virtual_key) || is_digit(e.virtual_key)) return static_cast<unsigned char>(e.virtual_key);
  return 0;
}

// Alt with a key, as the POSIX decoder takes Esc and the key: the PC's code
// for Alt with it; for a key that types a control character (Ctrl with it,
// too), Shift-Tab or a character from 128 up, Esc and that key; otherwise
// nothing.
DecodedKeys alt_key(const WindowsKeyEvent& e, bool ctrl, bool shift) {
  if (!ctrl) {
    unsigned char code = alt_code_of(alt_key_character(e));
    if (code != 0) return decoded_extended(code);
  }
  DecodedKeys key = key_without_alt(e, ctrl, false, shift);
  if (key.count == 0) return {};
  const Key& k = key.keys[0];
  if (!k.extended && !is_control_byte(k.code) && k.code < 0x80) return {};  // Alt with a key the PC gives no code for
  DecodedKeys out = decoded_character(key::escape);
  out.keys[out.count++] = k;
  return out;
}

}  // namespace

DecodedKeys translate_key_event(const WindowsKeyEvent& e) {
  // The character typed with Alt and the keypad comes with the Alt key-up
  // (so does one pasted that is on no key).
  if (!e.key_down) return e.virtual_key == vk_alt ? character_key(e.character) : DecodedKeys{};
  const bool ctrl = (e.control_state & (left_ctrl_pressed | right_ctrl_pressed)) != 0;
  const bool alt = (e.control_state & (left_alt_pressed | right_alt_pressed)) != 0;
  const bool shift = (e.control_state & shift_pressed) != 0;
  if (alt && is_keypad_key(e)) return {};
  for (const VirtualKey& k : extended_keys)
    if (k.virtual_key == e.virtual_key) return decoded_extended(k.scan_code);
  // Ctrl with Alt is AltGr, unless the key types a control character.
  if (alt && (!ctrl || is_control_character(e.character))) return alt_key(e, ctrl, shift);
  return key_without_alt(e, ctrl, alt, shift);
}

HeldKeys held_keys_of(const WindowsKeyEvent& e) {
  HeldKeys held{translate_key_event(e), 0};
  if (held.keys.count > 0) held.times = e.repeat_count > 0 ? e.repeat_count : 1;
  return held;
}

bool take_repeat(HeldKeys& held, DecodedKeys& keys) {
  if (held.times <= 0) return false;
  --held.times;
  keys = held.keys;
  return true;
}

}  // namespace console

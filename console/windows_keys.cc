#include "console/windows_keys.h"

#include "console/cp437.h"

namespace console {

namespace {

struct VirtualKey {
  std::uint16_t virtual_key;
  unsigned char scan_code;  // the PC's
};

// Keys without a character code, by Windows virtual key (the same keys on
// the keypad with Num Lock off, so no "enhanced" flag is needed).
constexpr VirtualKey extended_keys[] = {
    {0x21, 73},  // Page Up
    {0x22, 81},  // Page Down
    {0x23, 79},  // End
    {0x24, 71},  // Home
    {0x25, 75},  // Left
    {0x26, 72},  // Up
    {0x27, 77},  // Right
    {0x28, 80},  // Down
    {0x2D, 82},  // Insert
    {0x2E, 83},  // Delete
    {0x70, 59}, {0x71, 60}, {0x72, 61}, {0x73, 62}, {0x74, 63},  // F1-F5
    {0x75, 64}, {0x76, 65}, {0x77, 66}, {0x78, 67}, {0x79, 68},  // F6-F10
    {0x7A, 133}, {0x7B, 134},                                    // F11, F12
};

constexpr std::uint16_t vk_tab = 0x09;
constexpr std::uint16_t vk_escape = 0x1B;
constexpr unsigned char shift_tab = 15;

bool is_letter(std::uint16_t vk) { return vk >= 'A' && vk <= 'Z'; }

}  // namespace

DecodedKeys translate_key_event(const WindowsKeyEvent& e) {
  if (!e.key_down) return {};
  const bool ctrl = (e.control_state & (left_ctrl_pressed | right_ctrl_pressed)) != 0;
  const bool alt = (e.control_state & (left_alt_pressed | right_alt_pressed)) != 0;
  const bool shift = (e.control_state & shift_pressed) != 0;
  for (const VirtualKey& k : extended_keys)
    if (k.virtual_key == e.virtual_key) return decoded_extended(k.scan_code);
  // Esc by its virtual key: not every console gives it its character.
  if (e.virtual_key == vk_escape) return decoded_character(27);
  if (e.virtual_key == vk_tab && shift) return decoded_extended(shift_tab);
  // Alt without Ctrl; Ctrl with Alt is AltGr, which types characters.
  if (alt && !ctrl) {
    if (is_letter(e.virtual_key)) return decoded_extended(alt_letter_codes[e.virtual_key - 'A']);
    return {};
  }
  char16_t ch = e.character;
  // Ctrl with a letter is its control character, whether or not the console
  // filled it in.
  if (ch == 0 && ctrl && !alt && is_letter(e.virtual_key)) ch = static_cast<char16_t>(e.virtual_key - 'A' + 1);
  if (ch == 0) return {};  // a bare modifier, a lock key, or another key without a character
  if (ch < 0x20 || ch == 0x7F) return decoded_character(static_cast<unsigned char>(ch));
  int pc = cp437_from_unicode(ch);  // a surrogate half is in no code page
  if (pc < 0) return {};
  return decoded_character(static_cast<unsigned char>(pc));
}

}  // namespace console

#include "console/windows_keys.h"

#include "console/cp437.h"
#include "console/pc_keys.h"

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
constexpr std::uint16_t vk_escape = 0x1B;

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
  if (e.virtual_key == vk_escape) return decoded_character(key::escape);
  if (e.virtual_key == vk_tab && shift) return decoded_extended(scan::shift_tab);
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
  if (ch < 0x100 && is_control_byte(static_cast<unsigned char>(ch))) return decoded_character(static_cast<unsigned char>(ch));
  int pc = cp437_from_unicode(ch);  // a surrogate half is in no code page
  if (pc < 0) return {};
  return decoded_character(static_cast<unsigned char>(pc));
}

}  // namespace console

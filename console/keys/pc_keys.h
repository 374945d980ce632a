// The PC's keys as read_key gives them: the character codes the programs
// look at, and the scan codes that follow a 0 for keys without a character.
#pragma once

namespace console {

namespace key {

constexpr unsigned char ctrl_c = 3;  // the break key
constexpr unsigned char backspace = 8;
constexpr unsigned char line_feed = 10;
constexpr unsigned char ctrl_l = 12;  // repaint
constexpr unsigned char enter = 13;
constexpr unsigned char ctrl_z = 26;  // the end of a DOS text file's data
constexpr unsigned char escape = 27;
constexpr unsigned char del = 127;

}  // namespace key

namespace scan {

// PC scan codes of the keys without a character code.
enum Code : unsigned char {
  ctrl_at = 3,  // Ctrl-@ (Ctrl-Space, Ctrl-2)
  shift_tab = 15,
  f1 = 59, f2, f3, f4, f5, f6, f7, f8, f9, f10,
  home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80,
  page_down = 81, insert = 82, del = 83, f11 = 133, f12 = 134,
};

}  // namespace scan

// PC scan codes of Alt with a letter, A to Z (by position on the PC's
// keyboard, as the BIOS reports them).
inline constexpr unsigned char alt_letter_codes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

struct AltTopRowKey {
  char key;  // the key's character without Shift
  unsigned char code;
};

// PC scan codes of Alt with the keys of the top row.
inline constexpr AltTopRowKey alt_top_row_codes[] = {
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
};

// The PC scan code of Alt with the key of character ch: a letter of either
// case, a digit, - or =. 0 for a key the PC gives no code with Alt.
constexpr unsigned char alt_code_of(unsigned char ch) {
  if (ch >= 'a' && ch <= 'z') return alt_letter_codes[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return alt_letter_codes[ch - 'A'];
  for (const AltTopRowKey& k : alt_top_row_codes)
    if (static_cast<unsigned char>(k.key) == ch) return k.code;
  return 0;
}

// A control byte: below 32, or DEL.
constexpr bool is_control_byte(unsigned char ch) { return ch < 32 || ch == key::del; }

}  // namespace console

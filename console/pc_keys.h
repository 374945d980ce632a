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

// A control byte: below 32, or DEL.
constexpr bool is_control_byte(unsigned char ch) { return ch < 32 || ch == key::del; }

}  // namespace console

// Console key events as Windows reports them (a KEY_EVENT_RECORD), turned
// into PC keys. A pure function of plain numbers, so that it is tested on
// every platform.
#pragma once

#include <cstdint>

#include "console/key_decoder.h"

namespace console {

// The fields of one key event.
struct WindowsKeyEvent {
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  char16_t character = 0;          // the UTF-16 unit typed, 0 for none
  std::uint32_t control_state = 0;  // the *_PRESSED bits below
};

// The bits of the event's control-key state that matter here (the values
// Windows uses).
constexpr std::uint32_t right_alt_pressed = 0x0001;
constexpr std::uint32_t left_alt_pressed = 0x0002;
constexpr std::uint32_t right_ctrl_pressed = 0x0004;
constexpr std::uint32_t left_ctrl_pressed = 0x0008;
constexpr std::uint32_t shift_pressed = 0x0010;

// The PC key of a key event: a cursor or function key, or Alt with a letter,
// as an extended key with its PC scan code; a character of code page 437 as
// that byte. Key-up events, bare modifier keys and characters outside code
// page 437 give no key. Right Alt with Ctrl (AltGr) gives its character.
DecodedKeys translate_key_event(const WindowsKeyEvent& e);

}  // namespace console

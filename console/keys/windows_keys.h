// Console key events as Windows reports them (a KEY_EVENT_RECORD), turned
// into PC keys. Pure functions of plain numbers, so that they are tested on
// every platform.
#pragma once

#include <cstdint>

#include "console/keys/key_decoder.h"

namespace console {

// The fields of one key event.
struct WindowsKeyEvent {
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  char16_t character = 0;          // the UTF-16 unit typed, 0 for none
  std::uint32_t control_state = 0;  // the *_PRESSED bits and flags below
  std::uint16_t repeat_count = 1;  // a held key's repeats, merged into one event
};

// The bits of the event's control-key state that matter here (the values
// Windows uses).
constexpr std::uint32_t right_alt_pressed = 0x0001;
constexpr std::uint32_t left_alt_pressed = 0x0002;
constexpr std::uint32_t right_ctrl_pressed = 0x0004;
constexpr std::uint32_t left_ctrl_pressed = 0x0008;
constexpr std::uint32_t shift_pressed = 0x0010;
constexpr std::uint32_t enhanced_key = 0x0100;  // the cursor keys beside the numeric keypad, not its own

// The PC key of one press of the event's key: a cursor or function key, or
// Alt with a letter, a top-row digit, - or =, as an extended key with its PC
// scan code; a character of code page 437 as that byte.
// - Alt with a key that types a control character or one from 128 up is Esc
//   and that key, as the POSIX decoder takes Esc and the key's bytes (Windows
//   turns an Esc that arrives together with a key into Alt and the key).
// - Alt with a key of the numeric keypad gives nothing: the keys type a
//   character by its number, which the console gives with the Alt key-up.
// - Ctrl with Alt (AltGr) gives the character it types; a control character
//   is Esc and that key, as above.
// Other key-up events, bare modifier keys and characters outside code page
// 437 give no key.
DecodedKeys translate_key_event(const WindowsKeyEvent& e);

// The keys of one event, still to be given `times` more times (once for
// each repeat of a held key).
struct HeldKeys {
  DecodedKeys keys;
  int times = 0;
};

// The keys of an event and how often they come: its repeat count (at least
// once), never for an event that gives no key.
HeldKeys held_keys_of(const WindowsKeyEvent& e);

// Takes the next repeat of the held keys into keys; false when none is left.
bool take_repeat(HeldKeys& held, DecodedKeys& keys);

}  // namespace console

// Turns the bytes a terminal sends into PC keys. A pure state machine:
// bytes and the time they came in, keys out; it never reads anything itself.
#pragma once

#include <chrono>

#include "console/text/charset.h"

namespace console {

// One PC key: a character, or (extended) a key without a character code
// given by its PC scan code.
struct Key {
  unsigned char code = 0;
  bool extended = false;
};

// How long an Esc may wait for the rest of a sequence before it counts as a
// key of its own.
constexpr std::chrono::milliseconds escape_timeout{50};

enum class DecoderState { ground, escape, csi, ss3, linux_function, utf8 };

struct KeyDecoder {
  bool utf8_input = true;  // the terminal sends UTF-8; otherwise 8-bit bytes
  Charset eight_bit = Charset::ascii;  // without UTF-8: the charset of the bytes from 128 up
  DecoderState state = DecoderState::ground;
  std::chrono::milliseconds sequence_start{0};
  char params[16] = {};  // parameter bytes of a CSI sequence
  int param_len = 0;
  bool params_overflow = false;
  char32_t code_point = 0;
  int utf8_missing = 0;
  char32_t utf8_least = 0;  // the smallest code point of the sequence's length
};

// The keys one step of decoding gives: none, one or two.
struct DecodedKeys {
  Key keys[2];
  int count = 0;
};

// A decoder for a terminal of the charset.
KeyDecoder key_decoder_for(Charset charset);

// One decoded key: a character, or an extended key (the PC's 0 and then
// its code). For the key sources of every platform.
DecodedKeys decoded_character(unsigned char ch);
DecodedKeys decoded_extended(unsigned char code);

// Takes one byte that arrived at time now.
DecodedKeys decode_byte(KeyDecoder& d, unsigned char byte, std::chrono::milliseconds now);

// No byte has come by time now: settles a sequence whose time is up (a lone
// Esc becomes character 27; an unfinished sequence is dropped).
DecodedKeys decode_timeout(KeyDecoder& d, std::chrono::milliseconds now);

// True while a sequence is unfinished; decoder_deadline tells until when
// the rest may come.
bool decoder_pending(const KeyDecoder& d);
std::chrono::milliseconds decoder_deadline(const KeyDecoder& d);

}  // namespace console

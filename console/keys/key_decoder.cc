#include "console/keys/key_decoder.h"

#include "console/text/cp437.h"
#include "console/keys/pc_keys.h"

namespace console {

namespace {

using namespace scan;

struct LetterKey {
  char final_byte;
  unsigned char code;
};

// CSI sequences ending in a letter, ESC [ x or ESC [ 1 ; modifier x (the
// modifier is ignored). xterm and most of its kin.
constexpr LetterKey csi_letters[] = {
    {'A', up}, {'B', down}, {'C', right}, {'D', left},
    {'H', home}, {'F', end},
    {'P', f1}, {'Q', f2}, {'R', f3}, {'S', f4},  // xterm modified F1-F4
    {'Z', shift_tab},
};

// SS3 sequences, ESC O x: application cursor keys, xterm F1-F4, keypad.
constexpr LetterKey ss3_letters[] = {
    {'A', up}, {'B', down}, {'C', right}, {'D', left},
    {'H', home}, {'F', end},
    {'P', f1}, {'Q', f2}, {'R', f3}, {'S', f4},
};

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
constexpr LetterKey linux_letters[] = {
    {'A', f1}, {'B', f2}, {'C', f3}, {'D', f4}, {'E', f5},
};

struct TildeKey {
  int number;
  unsigned char code;
};

// CSI n ~ sequences (VT220 style, also the Linux console, rxvt and tmux).
constexpr TildeKey csi_tildes[] = {
    {1, home}, {2, insert}, {3, del}, {4, end}, {5, page_up}, {6, page_down},
    {7, home}, {8, end},  // rxvt
    {11, f1}, {12, f2}, {13, f3}, {14, f4}, {15, f5},  // rxvt, old xterm
    {17, f6}, {18, f7}, {19, f8}, {20, f9}, {21, f10}, {23, f11}, {24, f12},
};

DecodedKeys none() { return {}; }


void append(DecodedKeys& out, const DecodedKeys& more) {
  for (int i = 0; i < more.count && out.count < 2; ++i) out.keys[out.count++] = more.keys[i];
}

DecodedKeys letter_key(const LetterKey* table, int size, char final_byte) {
  for (int i = 0; i < size; ++i)
    if (table[i].final_byte == final_byte) return decoded_extended(table[i].code);
  return none();
}

// The first number of the CSI parameters, or -1 when there is none.
int first_parameter(const KeyDecoder& d) {
  int value = -1;
  for (int i = 0; i < d.param_len && d.params[i] >= '0' && d.params[i] <= '9'; ++i)
    value = (value < 0 ? 0 : value * 10) + (d.params[i] - '0');
  return value;
}

bool parameters_are_plain_or_modified(const KeyDecoder& d) {
  // Empty, or "1;m" as xterm sends for keys with Shift, Ctrl or Alt.
  if (d.param_len == 0) return true;
  return d.param_len >= 3 && d.params[0] == '1' && d.params[1] == ';';
}

DecodedKeys finish_csi(const KeyDecoder& d, char final_byte) {
  if (d.params_overflow) return none();
  if (final_byte == '~') {
    int n = first_parameter(d);
    for (const TildeKey& t : csi_tildes)
      if (t.number == n) return decoded_extended(t.code);
    return none();
  }
  if (!parameters_are_plain_or_modified(d)) return none();
  return letter_key(csi_letters, sizeof csi_letters / sizeof *csi_letters, final_byte);
}

DecodedKeys alt_key(unsigned char byte) {
  unsigned char code = alt_code_of(byte);
  return code != 0 ? decoded_extended(code) : none();  // none: Alt with a key the PC gives no code for
}

DecodedKeys ground_byte(KeyDecoder& d, unsigned char byte, std::chrono::milliseconds now);

DecodedKeys escape_byte(KeyDecoder& d, unsigned char byte, std::chrono::milliseconds now) {
  if (byte == '[') {
    d.state = DecoderState::csi;
    d.param_len = 0;
    d.params_overflow = false;
    return none();
  }
  if (byte == 'O') {
    d.state = DecoderState::ss3;
    return none();
  }
  d.state = DecoderState::ground;
  if (byte >= 0x20 && byte < 0x7F) return alt_key(byte);
  // Esc followed by a control or 8-bit byte: the Esc is a key of its own.
  DecodedKeys out = decoded_character(key::escape);
  append(out, ground_byte(d, byte, now));
  return out;
}

DecodedKeys csi_byte(KeyDecoder& d, unsigned char byte, std::chrono::milliseconds now) {
  if (byte == '[' && d.param_len == 0) {
    d.state = DecoderState::linux_function;
    return none();
  }
  if (byte >= 0x20 && byte <= 0x3F) {  // parameter and intermediate bytes
    if (d.param_len < static_cast<int>(sizeof d.params))
      d.params[d.param_len++] = static_cast<char>(byte);
    else
      d.params_overflow = true;
    return none();
  }
  d.state = DecoderState::ground;
  if (byte >= 0x40 && byte <= 0x7E) return finish_csi(d, static_cast<char>(byte));
  // A byte that cannot be part of the sequence: drop what came so far.
  return ground_byte(d, byte, now);
}

DecodedKeys utf8_byte(KeyDecoder& d, unsigned char byte, std::chrono::milliseconds now) {
  if ((byte & 0xC0) != 0x80) {  // not a continuation: the character is broken
    d.state = DecoderState::ground;
    return ground_byte(d, byte, now);
  }
  d.code_point = (d.code_point << 6) | (byte & 0x3F);
  if (--d.utf8_missing > 0) return none();
  d.state = DecoderState::ground;
  // Overlong forms and surrogates are no characters.
  if (d.code_point < d.utf8_least || (d.code_point >= 0xD800 && d.code_point <= 0xDFFF) || d.code_point > 0x10FFFF)
    return none();
  int ch = cp437_from_unicode(d.code_point);
  return ch < 0 ? none() : decoded_character(static_cast<unsigned char>(ch));
}

DecodedKeys start_utf8(KeyDecoder& d, unsigned char byte, std::chrono::milliseconds now) {
  int missing = 0;
  char32_t bits = 0;
  if (byte >= 0xC2 && byte <= 0xDF) {
    missing = 1;
    bits = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    missing = 2;
    bits = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    missing = 3;
    bits = byte & 0x07;
  } else {
    return none();  // not a lead byte
  }
  d.state = DecoderState::utf8;
  d.code_point = bits;
  d.utf8_missing = missing;
  d.utf8_least = missing == 1 ? 0x80 : missing == 2 ? 0x800 : 0x10000;
  d.sequence_start = now;
  return none();
}

DecodedKeys ground_byte(KeyDecoder& d, unsigned char byte, std::chrono::milliseconds now) {
  if (byte == key::escape) {
    d.state = DecoderState::escape;
    d.sequence_start = now;
    return none();
  }
  if (byte == key::del) return decoded_character(key::backspace);  // the Backspace key sends DEL
  if (byte == 0) return decoded_extended(ctrl_at);  // Ctrl-@: the PC's 0, 3
  if (byte >= 0x80 && d.utf8_input) return start_utf8(d, byte, now);
  int ch = pc_character_of_byte(byte, d.eight_bit);
  return ch < 0 ? none() : decoded_character(static_cast<unsigned char>(ch));
}

}  // namespace

KeyDecoder key_decoder_for(Charset charset) {
  KeyDecoder d;
  d.utf8_input = charset == Charset::utf8;
  d.eight_bit = charset;
  return d;
}

DecodedKeys decoded_character(unsigned char ch) { return DecodedKeys{{Key{ch, false}}, 1}; }
DecodedKeys decoded_extended(unsigned char code) { return DecodedKeys{{Key{code, true}}, 1}; }

bool decoder_pending(const KeyDecoder& d) { return d.state != DecoderState::ground; }

std::chrono::milliseconds decoder_deadline(const KeyDecoder& d) { return d.sequence_start + escape_timeout; }

DecodedKeys decode_timeout(KeyDecoder& d, std::chrono::milliseconds now) {
  if (!decoder_pending(d) || now < decoder_deadline(d)) return none();
  DecoderState was = d.state;
  d.state = DecoderState::ground;
  if (was == DecoderState::escape) return decoded_character(key::escape);
  if (was == DecoderState::ss3) return alt_key('O');
  return none();  // an unfinished sequence is dropped whole
}

DecodedKeys decode_byte(KeyDecoder& d, unsigned char byte, std::chrono::milliseconds now) {
  DecodedKeys out = decode_timeout(d, now);  // a late byte starts afresh
  switch (d.state) {
    case DecoderState::ground:
      append(out, ground_byte(d, byte, now));
      break;
    case DecoderState::escape:
      append(out, escape_byte(d, byte, now));
      break;
    case DecoderState::csi:
      append(out, csi_byte(d, byte, now));
      break;
    case DecoderState::ss3:
      d.state = DecoderState::ground;
      append(out, letter_key(ss3_letters, sizeof ss3_letters / sizeof *ss3_letters, static_cast<char>(byte)));
      break;
    case DecoderState::linux_function:
      d.state = DecoderState::ground;
      append(out, letter_key(linux_letters, sizeof linux_letters / sizeof *linux_letters, static_cast<char>(byte)));
      break;
    case DecoderState::utf8:
      append(out, utf8_byte(d, byte, now));
      break;
  }
  return out;
}

}  // namespace console

// Any byte stream from the terminal, two ways:
// - into the key decoder, with a fake clock: the input is read as pairs of a
//   timing byte (how long after the last byte this one came, and whether the
//   Esc timer was checked first) and the byte itself. Every key that comes
//   out must be a PC key: a character other than 0 (a 0 is the first half of
//   a key without a character code) or a key without a character code given
//   by one of the PC's scan codes. A printable ASCII byte that arrives with
//   no sequence open is that character, and after a quiet second no sequence
//   is left open.
// - as the input of a run into read_line and read_number, the way a run
//   with its input redirected reads keys: the first eight bytes choose each call (line
//   or number, masked or not, the maximum length), the rest is the stream. A
//   line never holds more than its maximum (nor more than 126 characters)
//   and never a control character; the run ends only at the end of the input
//   or at Ctrl-C (status 255) or at a word that is no number (106, only from
//   read_number).
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/keys/key_decoder.h"
#include "fuzz/fuzz_support.h"

namespace {

using std::chrono::milliseconds;

// The codes a PC keyboard gives, after a 0, for the keys without a
// character code (with Shift, Ctrl and Alt, on the 101-key keyboard).
bool is_pc_scan_code(unsigned char code) {
  if (code == 1 || code == 3) return true;                  // Alt-Esc, Ctrl-@
  if (code >= 14 && code <= 28) return true;                // Alt-Backspace, Shift-Tab, Alt-Q to Alt-Enter
  if (code >= 30 && code <= 41) return true;                // Alt-A to Alt-'
  if (code >= 43 && code <= 53) return true;                // Alt-\ to Alt-/
  if (code == 55) return true;                              // Alt-keypad *
  if (code >= 59 && code <= 68) return true;                // F1 to F10
  if (code >= 71 && code <= 83) return true;                // the editing keys and the keypad
  if (code >= 84 && code <= 113) return true;               // Shift, Ctrl and Alt with F1 to F10
  if (code >= 114 && code <= 166) return true;              // Ctrl and Alt combinations, F11, F12
  return false;
}

void check_keys(const console::DecodedKeys& keys, std::size_t at) {
  if (keys.count < 0 || keys.count > 2) fuzz::fail("byte %zu gave %d keys", at, keys.count);
  for (int i = 0; i < keys.count; ++i) {
    const console::Key& k = keys.keys[i];
    if (k.extended && !is_pc_scan_code(k.code))
      fuzz::fail("byte %zu gave a key without a character with code %d, no PC scan code", at, k.code);
    if (!k.extended && k.code == 0)
      fuzz::fail("byte %zu gave the character 0, which reads as the first half of a key without a character",
                 at);
  }
}

void check_decoder(const std::uint8_t* data, std::size_t size) {
  console::KeyDecoder d;
  d.utf8_input = size == 0 || (data[0] & 1) != 0;
  milliseconds now{0};
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const std::uint8_t timing = data[i];
    const std::uint8_t byte = data[i + 1];
    // Up to 63 ms, or in steps of 16 ms up to about a second.
    now += (timing & 0x40) != 0 ? milliseconds{(timing & 0x3F) * 16} : milliseconds{timing & 0x3F};
    if ((timing & 0x80) != 0) {
      const bool expired = console::decoder_pending(d) && now >= console::decoder_deadline(d);
      check_keys(console::decode_timeout(d, now), i);
      if (expired && console::decoder_pending(d)) fuzz::fail("byte %zu: a sequence outlived its time", i);
    }
    const bool open = console::decoder_pending(d);
    const console::DecodedKeys keys = console::decode_byte(d, byte, now);
    check_keys(keys, i + 1);
    if (!open && byte >= 0x20 && byte < 0x7F &&
        (keys.count != 1 || keys.keys[0].extended || keys.keys[0].code != byte))
      fuzz::fail("byte %zu: the printable character %d did not come through as itself", i + 1, byte);
  }
  now += milliseconds{1000};
  check_keys(console::decode_timeout(d, now), size);
  if (console::decoder_pending(d)) fuzz::fail("a sequence is still open a second after the last byte");
}

constexpr std::size_t header_size = 8;
constexpr std::size_t line_capacity = 126;

void check_line_input(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[header_size] = {};
  std::memcpy(header, data, std::min(size, header_size));
  const std::uint8_t* stream = data + std::min(size, header_size);
  const std::size_t stream_size = size - std::min(size, header_size);

  bool last_was_number = false;
  const std::string_view keys(reinterpret_cast<const char*>(stream), stream_size);
  const int status = fuzz::run(keys, [&] {
    // Each call takes at least one byte, so the input runs out in time.
    for (std::size_t call = 0;; ++call) {
      const std::uint8_t h = header[call % header_size];
      last_was_number = (h & 0x80) != 0;
      if (last_was_number) {
        console::read_number();
        continue;
      }
      const bool masked = (h & 0x40) != 0;
      const int n = (h & 0x3F) * 3 - 8;  // -8 to 181
      const std::string line = console::read_line(n, masked);
      const std::size_t limit = std::min(static_cast<std::size_t>(std::max(n, 0)), line_capacity);
      if (line.size() > limit)
        fuzz::fail("read_line(%d) gave %zu characters: %s", n, line.size(), fuzz::escaped(line).c_str());
      for (unsigned char c : line)
        if (c < 32 || c == 127) fuzz::fail("read_line gave the control character %d", c);
    }
  });
  if (status != 255 && !(status == 106 && last_was_number))
    fuzz::fail("the input ended the run with status %d (in %s)", status, last_was_number ? "read_number" : "read_line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_decoder(data, size);
  check_line_input(data, size);
  return 0;
}

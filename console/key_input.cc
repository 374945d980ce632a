#include <algorithm>
#include <chrono>

#include "console/console_state.h"
#include "console/key_input.h"
#include "console/terminal.h"

namespace console {

namespace detail {

namespace {

std::chrono::milliseconds now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void enqueue(const DecodedKeys& keys) {
  for (int i = 0; i < keys.count; ++i)
    if (state.queue_len < static_cast<int>(std::size(state.queue))) state.queue[state.queue_len++] = keys.keys[i];
}

Key dequeue() {
  Key k = state.queue[0];
  std::copy(state.queue + 1, state.queue + state.queue_len, state.queue);
  --state.queue_len;
  return k;
}

int wait_time_ms() {
  if (!decoder_pending(state.decoder)) return -1;
  auto left = decoder_deadline(state.decoder) - now();
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Reads bytes until at least one key is queued.
void fill_queue() {
  while (state.queue_len == 0) {
    check_signals();
    if (!terminal::input_ready() && !decoder_pending(state.decoder)) {
      int error = present();
      if (error != 0) run_time_error(error);
    }
    int byte = terminal::read_byte(wait_time_ms());
    if (byte == terminal::interrupted) continue;  // signals and redraws are seen above
    if (byte == terminal::end_of_input) break_program();
    if (byte == terminal::timed_out)
      enqueue(decode_timeout(state.decoder, now()));
    else if (state.decode_keys)
      enqueue(decode_byte(state.decoder, static_cast<unsigned char>(byte), now()));
    else
      enqueue(DecodedKeys{{Key{static_cast<unsigned char>(byte), false}}, 1});
  }
}

}  // namespace

unsigned char next_key() {
  check_signals();
  if (state.scan_code >= 0) {
    auto code = static_cast<unsigned char>(state.scan_code);
    state.scan_code = -1;
    return code;
  }
  fill_queue();
  Key k = dequeue();
  if (k.extended) {
    state.scan_code = k.code;
    return 0;
  }
  if (k.code == 3) break_program();  // Ctrl-C
  // Ctrl-L repaints the whole terminal at the next wait, as in most
  // full-screen programs, for when something else has drawn over it. The
  // key itself still counts (at a menu prompt it is no choice).
  if (k.code == 12) state.view.valid = false;
  return k.code;
}

}  // namespace detail

unsigned char read_key() {
  if (detail::state.observer != nullptr) detail::state.observer(detail::state.screen);
  return detail::next_key();
}

}  // namespace console

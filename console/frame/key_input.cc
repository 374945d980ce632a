#include "console/console.h"
#include "console/frame/console_state.h"
#include "console/keys/pc_keys.h"
#include "console/terminals/terminal.h"

namespace console {

namespace {

using detail::break_program;
using detail::check_end_requests;
using detail::output_failed;
using detail::present;
using detail::state;

Key dequeue() { return state.queue.keys[state.queue_pos++]; }

// Waits until keys are there. The screen is brought up to date first, unless
// more keys are already on their way (typed ahead, or a sequence half read).
// False at the end of the key input, unless end_ends: then that ends the
// program.
bool fill_queue(bool end_ends) {
  while (state.queue_pos >= state.queue.count) {
    check_end_requests();
    if (!terminal::keys_pending()) {
      int error = present();
      if (error != 0) output_failed(error);
    }
    state.queue_pos = 0;
    switch (terminal::read_keys(state.queue)) {
      case terminal::Wait::keys:
      case terminal::Wait::interrupted:  // requests and redraws are seen above
        break;
      case terminal::Wait::end_of_input:
        if (!end_ends) return false;
        // As the break key, with a reason: a log must say why nothing was saved.
        state.reason = "the key input ended: nothing saved (run " +
                       (program_name().empty() ? std::string("it") : program_name()) +
                       " in a terminal; with ssh, use ssh -t)";
        break_program();
    }
  }
  return true;
}

// The next key as read_key gives it, or no_key at the end of the key input
// when end_ends is false (when true, the end ends the program as the break
// key does).
int next_key(bool end_ends) {
  check_end_requests();
  if (state.scan_code >= 0) {
    auto code = static_cast<unsigned char>(state.scan_code);
    state.scan_code = -1;
    return code;
  }
  if (!fill_queue(end_ends)) return no_key;
  Key k = dequeue();
  if (k.extended) {
    state.scan_code = k.code;
    return 0;
  }
  if (k.code == key::ctrl_c) break_program();
  // Ctrl-L repaints the whole terminal at the next wait, as in most
  // full-screen programs, for when something else has drawn over it. The
  // key itself still counts (at a menu prompt it is no choice).
  if (k.code == key::ctrl_l) state.view.valid = false;
  return k.code;
}

}  // namespace

unsigned char read_key() { return static_cast<unsigned char>(next_key(true)); }

int read_key_or_end() { return next_key(false); }

}  // namespace console

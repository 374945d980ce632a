// The console's program-wide state, shared by the files of the console
// layer only.
#pragma once

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/render.h"

namespace console::detail {

struct ConsoleState {
  Screen screen;
  TerminalView view;
  bool plain_output = true;      // output is no terminal: plain lines
  bool plain_line_open = false;  // plain text written since the last line end
  bool decode_keys = false;      // input is a terminal: decode its sequences
  KeyDecoder decoder;
  Key queue[8];                  // decoded keys not yet taken
  int queue_len = 0;
  int scan_code = -1;            // second half of a key without a character
  int pending_error = 0;
  int ending_signal = 0;         // SIGTERM or SIGHUP that ended the run
  bool ending = false;           // the run is ending; no more checks
  KeyWaitObserver observer = nullptr;
};

extern ConsoleState state;

// Sends the screen to the terminal. Returns 0 or the errno of the failure.
int present();
// Ends the run when a signal asked for it (SIGINT as the break key).
void check_signals();
// "^C", a line end, exit status 255.
[[noreturn]] void break_program();
// Writes without checks, for the console's own messages.
void put_text(std::string_view s);
void put_line_end();

}  // namespace console::detail

// The console's program-wide state, shared by the files of the console
// layer only.
#pragma once

#include "console/console.h"
#include "console/keys/key_decoder.h"
#include "console/drawing/render.h"

namespace console::detail {

struct ConsoleState {
  Screen screen;
  TerminalView view;
  bool plain_output = true;      // output is no terminal: plain lines
  bool plain_line_open = false;  // plain text written since the last line end
  DecodedKeys queue;             // the keys of the last wait
  int queue_pos = 0;             // the next of them to take
  int scan_code = -1;            // second half of a key without a character
  std::string reason;            // of the run-time error that ended the run
  bool present_each_write = false;  // no keys are awaited: each write goes out at once
  bool ending = false;           // the run is ending; no more checks
};

extern ConsoleState state;

// Sends the screen to the terminal (last: and gives back the terminal's
// colours and cursor). Returns 0 or the error number of the failure.
int present(bool last = false);
// Ends the run when a request from outside asked for it.
void check_end_requests();
// Ends the run with a failed write to the terminal or the output.
[[noreturn]] void output_failed(int error);
// "^C", a line end, exit status 255.
[[noreturn]] void break_program();
// Writes without checks, for the console's own messages.
void put_text(std::string_view s);
void put_line_end();
// In plain output: ends the line being written, if one is. Returns 0 or the
// error number of the failure.
int plain_leave_line();

}  // namespace console::detail

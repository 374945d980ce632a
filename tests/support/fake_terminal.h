// A terminal that is no terminal: the console's platform layer for tests and
// fuzz targets, fed keys from a string and keeping what is written. Runs the
// same on every platform; link it instead of the platform's terminal.
#pragma once

#include <string>

#include "console/terminal.h"

namespace fake_terminal {

struct Settings {
  std::string keys;                  // the input, then its end
  bool input_is_terminal = false;    // decode key sequences (else bytes are keys)
  bool output_is_terminal = false;   // a screen to draw on (else plain text)
  bool utf8 = true;
  int columns = 80;
  int rows = 25;
  // Asked for once the input has been read up to this many bytes (-1: never).
  int end_request_after = -1;
  console::terminal::EndRequest end_request = console::terminal::EndRequest::none;
};

// Used by the next run of the console.
void set(const Settings& settings);

// Everything the program wrote to the output since set.
const std::string& output();
// Whether the terminal was given back (close called after the last open).
bool closed();
// Whether the run ended as a stop asked it to (end_as_requested called with
// a stop asked for).
bool ended_by_request();

}  // namespace fake_terminal

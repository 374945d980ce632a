// A terminal that is no terminal: the console's platform layer for tests and
// fuzz targets, fed keys from a string and keeping what is written. Runs the
// same on every platform; link it instead of the platform's terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/drawing/screen.h"
#include "console/terminals/terminal.h"

namespace fake_terminal {

// The window takes a new size once the input has been read up to `after`
// bytes; the program is asked to draw the screen anew.
struct Resize {
  int after;
  int columns;
  int rows;
};

struct Settings {
  std::string keys;                  // the input, then its end
  bool input_is_terminal = false;    // decode key sequences (else bytes are keys)
  bool output_is_terminal = false;   // a screen to draw on (else plain text)
  console::Charset charset = console::Charset::utf8;
  bool colours = true;               // false: NO_COLOR
  bool erases_in_background = true;
  std::string screenless{};          // what screenless_terminal gives ("TERM=dumb")
  int columns = 80;
  int rows = 25;
  // Asked for once the input has been read up to this many bytes (-1: never).
  int end_request_after = -1;
  console::terminal::EndRequest end_request = console::terminal::EndRequest::none;
  // Keys come one at a time, as a sysop types them: the screen is drawn
  // before each (else only once the input has run out).
  bool one_key_at_a_time = false;
  std::vector<Resize> resizes{};  // in the order of their `after`
  // Called with the bytes of each write as it happens.
  std::function<void(std::string_view)> on_write{};
  // Keep the screen model at each wait for keys (waits()).
  bool keep_waits = false;
  // Called with the screen model at each wait for keys, before any key is
  // taken (a test may change the folder meanwhile).
  std::function<void(const console::Screen&)> on_wait{};
};

// Used by the next run of the console.
void set(const Settings& settings);

// Everything the program wrote to the output since set.
const std::string& output();
// The lines written on standard error since set.
const std::string& error_output();
// With keep_waits: the screen model each time the program waited for keys
// since set, in order, the last wait (at the input's end) too.
const std::vector<console::Screen>& waits();
// How many bytes of the keys the program has read so far.
std::size_t keys_read();
// Whether the terminal was given back (close called after the last open).
bool closed();
// Whether the run ended as a stop asked it to (end_as_requested called with
// a stop asked for).
bool ended_by_request();

}  // namespace fake_terminal

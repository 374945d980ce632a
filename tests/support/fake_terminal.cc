/*
 * Stands in for the terminal with scripted keys, resizes and end requests, and records what the
 * console writes. A test calls fake_terminal::set, then lets the console open the terminal and
 * run, and afterwards reads the records. Progress is counted in key bytes read: that count decides
 * when a resize or an end request falls due, so runs do not depend on real time.
 */
#include "tests/support/fake_terminal.h"

#include <chrono>

#include "console/console.h"

namespace console::terminal {
namespace {

fake_terminal::Settings settings;
std::string written;
std::string error_lines;
std::vector<Screen> screens_at_waits;
std::size_t next_key_byte = 0;
KeyDecoder decoder;
std::chrono::milliseconds clock{0};  // time moves only when waiting would
bool is_open = false;
bool request_given = false;
bool stopped = false;
bool ended = false;
int columns = 80;
int rows = 25;
std::size_t resizes_done = 0;

// A negative end_request_after means no request. With 3, it is due once three key bytes are read,
// and given one time per open.
bool request_due() {
  return !request_given && settings.end_request_after >= 0 &&
         next_key_byte >= static_cast<std::size_t>(settings.end_request_after);
}

}  // namespace

bool on_windows() { return false; }

void fill_closed_standard_streams() {}  // the fake has no descriptors

// Restarts the script from the current settings. The recorded output is left alone, as set clears
// that.
void open(bool) {
  is_open = true;
  next_key_byte = 0;
  decoder = key_decoder_for(settings.charset);
  request_given = stopped = ended = false;
  columns = settings.columns;
  rows = settings.rows;
  resizes_done = 0;
}

void close() { is_open = false; }

bool output_is_terminal() { return settings.output_is_terminal; }
Charset charset() { return settings.charset; }
bool colours() { return settings.colours; }
bool erases_in_background() { return settings.erases_in_background; }
std::string screenless_terminal() { return settings.screenless; }

// With one_key_at_a_time the unread bytes are not announced, but a sequence the decoder has begun
// still counts as pending.
bool keys_pending() {
  return (!settings.one_key_at_a_time && next_key_byte < settings.keys.size()) || decoder_pending(decoder);
}

Wait read_keys(DecodedKeys& keys) {
  // Screens are recorded before the checks below, so waits that end in an interruption or end of
  // input are kept too.
  if (settings.keep_waits) screens_at_waits.push_back(console::screen());
  if (settings.on_wait) settings.on_wait(console::screen());
  keys = DecodedKeys{};
  if (request_due()) return Wait::interrupted;
  if (next_key_byte >= settings.keys.size()) {
    if (!decoder_pending(decoder)) return Wait::end_of_input;
    // The clock jumps straight to the decoder's deadline, so an unfinished sequence, such as a
    // lone ESC, is settled without a real delay.
    clock = decoder_deadline(decoder);  // the rest of the sequence never comes
    keys = decode_timeout(decoder, clock);
    return Wait::keys;
  }
  const auto byte = static_cast<unsigned char>(settings.keys[next_key_byte++]);
  // Input that is not a terminal bypasses the decoder: each byte becomes one key.
  if (settings.input_is_terminal)
    keys = decode_byte(decoder, byte, clock);
  else
    keys = DecodedKeys{{Key{byte, false}}, 1};
  return Wait::keys;
}

int write_all(std::string_view bytes) {
  written += bytes;
  if (settings.on_write) settings.on_write(bytes);
  return 0;
}

void write_error_line(std::string_view line) {
  error_lines += line;
  error_lines += '\n';
}

// Numbers as text, the same on every platform.
std::string error_text(int e) { return "system error " + std::to_string(e); }

// Drawn with the portable renderer's sequences, as a terminal is.
bool draw_screen(const Screen&, bool, int&) { return false; }

void size(int& c, int& r) {
  c = columns;
  r = rows;
}

// Gives at most one resize per call, in list order. An entry with after 2 is held back until two
// key bytes are read, and so are the entries behind it.
bool take_redraw_request() {
  if (resizes_done >= settings.resizes.size()) return false;
  const fake_terminal::Resize& next = settings.resizes[resizes_done];
  if (next_key_byte < static_cast<std::size_t>(next.after)) return false;
  columns = next.columns;
  rows = next.rows;
  ++resizes_done;
  return true;
}

EndRequest take_end_request() {
  if (!request_due()) return EndRequest::none;
  request_given = true;
  if (settings.end_request == EndRequest::stop) stopped = true;
  return settings.end_request;
}

int stop_status() { return 143; }  // as a POSIX program ended by SIGTERM

// Other kinds of end request leave stopped false, so ended_by_request then stays false.
void end_as_requested() { ended = stopped; }

}  // namespace console::terminal

namespace fake_terminal {

// The position in the keys is not reset here but by open, so set has to come before it.
void set(const Settings& s) {
  console::terminal::settings = s;
  console::terminal::written.clear();
  console::terminal::error_lines.clear();
  console::terminal::screens_at_waits.clear();
}

const std::vector<console::Screen>& waits() { return console::terminal::screens_at_waits; }

const std::string& error_output() { return console::terminal::error_lines; }

const std::string& output() { return console::terminal::written; }
std::size_t keys_read() { return console::terminal::next_key_byte; }
bool closed() { return !console::terminal::is_open; }
bool ended_by_request() { return console::terminal::ended; }

}  // namespace fake_terminal

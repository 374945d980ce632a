// Console services shared by both programs: an 80x25 PC text screen with
// 16 colours, key and line input, and the run-time error report.
//
// Every operation acts on an in-memory screen model; the real terminal is
// brought up to date from it (one write, as a diff) before a key is awaited
// and when the program ends. When output is not a terminal, text goes out as
// plain lines instead.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "console/drawing/pc_colours.h"
#include "console/drawing/screen.h"

namespace console {

// Thrown by end_program and caught by run; nothing else catches it.
struct ProgramEnd {
  int status;
};

// Whether the program reads keys. One that reads none leaves the terminal's
// line settings alone, so the terminal's own break key stays in force.
enum class KeyInput { read, none };

// Runs a program on the terminal: takes the terminal over (raw mode when
// keys are read from a terminal), starts with a blank screen, runs program,
// presents the last screen and gives the terminal back as it was found.
// Returns the exit status: 0, or the status the run was ended with. When a
// request from outside (a signal, say) ended the run, the process ends the
// way that request ends it instead of returning. Each of notices is written
// as a line on standard error once the terminal is given back (before the
// reason of a run-time error), where a full screen does not hide it.
int run(const std::function<void()>& program, KeyInput keys = KeyInput::read,
        std::span<const std::string> notices = {});

// The name the program was started under: the last part of its command
// (argv[0]), for the lines it writes on standard error.
void set_program_name(std::string_view command);
const std::string& program_name();

// True on Windows: the usage then gives Windows's statuses and texts.
bool on_windows();

// Ends the run with the given exit status (unwinds to main).
[[noreturn]] void end_program(int status);

void clear_screen();
void set_text_color(Colour colour);
void goto_xy(int x, int y);

// Checked writes: a request from outside ends the program as it asks, and a
// failed write to a non-terminal output through run_time_error.
void write_text(std::string_view s);
void write_line(std::string_view s = {});
void write_number(long n);

// The same writes with failures ignored (for the messages that precede an
// ordinary end).
void write_line_unchecked(std::string_view s = {});

// One 8-bit key, without echo. A key without a character code gives 0, and
// the next call gives its PC scan code. Ctrl-C is the break key.
unsigned char read_key();

// As read_key, but the end of the key input gives no_key instead of ending
// the program; the break key still ends it.
constexpr int no_key = -1;
int read_key_or_end();

// One typed line of at most n characters (the rest dropped); masked echoes
// "*" per character. At most 126 characters fit on the line.
std::string read_line(int n, bool masked);

// A 16-bit signed number typed as a word; a word that is no whole number
// ends the program with run-time error 106.
std::int16_t read_number();

// Writes "Runtime error NNN at XXXX:XXXX." and ends with exit status e.
// Once the terminal is given back, "PROGRAM: reason" follows as one line on
// standard error, so that a log says what failed and why.
[[noreturn]] void run_time_error(int e, std::string_view reason);

// The system's own words for an error number of a file or terminal step.
std::string error_text(int e);
// Text from a file or an answer made fit for a message: printable ASCII
// kept, every other byte as "?".
std::string printable(std::string_view text);

// The screen model as the program has drawn it so far.
const Screen& screen();

// Puts the screen model back as it was (a copy of screen()), cells, cursor
// and colour, as when a question drawn over it is answered; the terminal
// shows it at the next wait. Plain output only ends its line.
void restore_screen(const Screen& saved);

}  // namespace console

// The real terminal (or the files standing in for it): mode, bytes in and
// out, size and signals. One implementation per platform.
#pragma once

#include <string_view>

namespace console::terminal {

// Results of read_byte other than a byte.
constexpr int timed_out = -1;
constexpr int end_of_input = -2;
constexpr int interrupted = -3;  // a signal came; see take_signal

// Installs the signal handlers. With raw_keys, saves the terminal's mode and
// sets raw mode when in_fd is a terminal; without, the terminal keeps its
// own line settings, so its break key (Ctrl-C) sends SIGINT as usual.
void open(int in_fd, int out_fd, bool raw_keys);
// Gives back the mode found by open (safe to call more than once).
void close();

bool input_is_terminal();
bool output_is_terminal();
bool utf8_locale();

// The next input byte, waiting at most timeout_ms (negative: no limit).
int read_byte(int timeout_ms);
// True when a byte can be read without waiting.
bool input_ready();

// Writes all bytes to the output. Returns 0 or the errno of the failure.
int write_all(std::string_view bytes);

// The terminal's size in columns and rows (80x25 when it cannot be told).
void size(int& columns, int& rows);
// True once after the window changed size or the program was resumed: the
// screen must be drawn again whole.
bool take_redraw_request();
// The signal that asked the program to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGALRM, ...), or 0.
int take_signal();

}  // namespace console::terminal

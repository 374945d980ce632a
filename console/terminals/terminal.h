// The real terminal (or what stands in for it): its mode, keys in, bytes
// out, its size, and requests from outside to end the run. One
// implementation per platform; the program's standard input and output are
// the terminal.
#pragma once

#include <string>
#include <string_view>

#include "console/text/charset.h"
#include "console/keys/key_decoder.h"
#include "console/drawing/screen.h"

namespace console::terminal {

// Puts the null device on each standard descriptor that is closed, before
// anything else is opened: otherwise the next file or pipe opened would get
// its number and be taken for the keys or the screen. Where the null device
// cannot be opened, the descriptor stays closed.
void fill_closed_standard_streams();

// True on Windows: the usage then gives Windows's statuses and texts.
bool on_windows();

// Takes over the terminal. With raw_keys, saves its mode and sets raw mode
// when the input is a terminal; without, the terminal keeps its own line
// settings, so its break key stays in force. Installs what reports the
// requests to end (signals, console events).
void open(bool raw_keys);
// Gives back the mode found by open (safe to call more than once).
void close();

bool output_is_terminal();
// How the PC characters go out to the terminal and come back from its keys.
Charset charset();
// False when the user asked for no colours (NO_COLOR set and not empty).
bool colours();
// True when the terminal's erases fill with the current background colour
// (terminal_name.h).
bool erases_in_background();

// Empty when the output is no terminal or one that can show a full screen;
// otherwise what names the terminal that cannot, as "TERM=dumb". Needs no
// open.
std::string screenless_terminal();

// True when keys can be had without waiting for the user: bytes already
// there, or a key sequence partly read.
bool keys_pending();

enum class Wait {
  keys,          // input came; the keys it completed (none while a sequence is unfinished or when one is dropped)
  interrupted,   // a request to end or to redraw came; take it
  end_of_input,  // the input ended or went away
};
// Waits for input and decodes what came. The caller asks again while no key
// came, bringing the screen up to date first when nothing more is pending.
// Input that is no terminal gives its bytes as keys without decoding.
Wait read_keys(DecodedKeys& keys);

// Writes all bytes to the output. Returns 0, error::short_write when the
// disk is full, or the system's error number.
int write_all(std::string_view bytes);

// Writes one line (without its line end) on standard error, where nothing
// else of the program goes; failures are ignored.
void write_error_line(std::string_view line);

// The system's own words for an error number, on one line.
std::string error_text(int e);

// Draws the screen model with the platform's own means, when it has them
// (the Windows console's cells), and returns true; error is then 0 or the
// system's error number. With whole, every cell is drawn anew. False: the
// platform has no such means, and the screen is drawn with the portable
// renderer's sequences through write_all.
bool draw_screen(const Screen& s, bool whole, int& error);

// The terminal's size in columns and rows (80x25 when it cannot be told).
void size(int& columns, int& rows);
// True once after the window changed size or the program was resumed: the
// screen must be drawn again whole.
bool take_redraw_request();

// A request from outside the program to end the run.
enum class EndRequest {
  none,
  break_key,  // the break key came as an event (SIGINT, say), not as a key
  stop,       // anything else that ends a program: terminate, hang-up, ...
};
// The request that came since the last call, or none.
EndRequest take_end_request();
// The exit status of a run ended by a stop request.
int stop_status();
// Called last, after close: when a stop was asked for (even after the last
// take_end_request), ends the process the way that request ends a program
// that does not handle it. Returns when there is nothing to do.
void end_as_requested();

}  // namespace console::terminal

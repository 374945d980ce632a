/*
 * Keeps a model of the screen and sends what the program writes to the output in one of two ways.
 * When the output is a terminal, writing changes only the model, and present later draws it;
 * otherwise plain mode also sends the text at once, line by line. run opens the terminal, calls
 * the program and closes up, and a run is ended early by throwing ProgramEnd, whose status run
 * catches. All of it shares one global state, which start resets.
 */
#include <cstdio>

#include "console/console_state.h"
#include "console/terminal.h"
#include "game_files/error_numbers.h"

namespace console {

namespace detail {

ConsoleState state;

int present(bool last) {
  if (state.plain_output) return 0;
  if (terminal::take_redraw_request()) {
    terminal::size(state.view.columns, state.view.rows);
    // An invalid view makes either way of drawing below start afresh at the new size.
    state.view.valid = false;
  }
  int error = 0;
  if (terminal::draw_screen(state.screen, !state.view.valid, error)) {
    // No goodbye sequences either: the platform gives its console back in
    // terminal::close.
    state.view.valid = true;
    return error;
  }
  std::string out;
  render_frame(state.view, state.screen, out);
  if (last) render_goodbye(state.view, out);
  return out.empty() ? 0 : terminal::write_all(out);
}

namespace {

// In plain mode every write goes out at once, so a failure shows at the
// step that caused it.
int plain_write(std::string_view bytes) {
  if (!state.plain_output || bytes.empty()) return 0;
  return terminal::write_all(bytes);
}

int plain_text(std::string_view s) {
  if (!state.plain_output || s.empty()) return 0;
  std::string out;
  for (char ch : s) append_glyph(out, static_cast<unsigned char>(ch), terminal::utf8_locale());
  // Set even if the write fails; an empty text returns earlier and opens no line.
  state.plain_line_open = true;
  return plain_write(out);
}

int plain_line_end() {
  state.plain_line_open = false;
  return plain_write("\n");
}

// Plain mode has no rows to move between: a move to another row, or a
// cleared screen, ends the line that was being written.
int plain_leave_line() { return state.plain_line_open ? plain_line_end() : 0; }

void check(int error) {
  if (error != 0) run_time_error(error);
}

// Once the run is ending, a pending error no longer replaces the status it ends with.
void check_pending() {
  if (state.pending_error != 0 && !state.ending) run_time_error(state.pending_error);
}

}  // namespace

// Drops write errors, since run_time_error reports through here and would otherwise call itself
// again.
void put_text(std::string_view s) {
  screen_put(state.screen, s);
  plain_text(s);
}

void put_line_end() {
  screen_line_end(state.screen);
  plain_line_end();
}

void check_end_requests() {
  if (state.ending) return;
  switch (terminal::take_end_request()) {
    case terminal::EndRequest::none:
      return;
    case terminal::EndRequest::break_key:
      break_program();
    case terminal::EndRequest::stop:
      state.ending = true;
      end_program(terminal::stop_status());
  }
}

void break_program() {
  state.ending = true;
  put_text("^C");
  put_line_end();
  end_program(game_files::error::break_key);
}

}  // namespace detail

using namespace detail;

namespace {

void start(KeyInput keys) {
  terminal::fill_closed_standard_streams();
  state = ConsoleState{};
  // Must come before the questions below, which ask about the opened terminal.
  terminal::open(keys == KeyInput::read);
  state.plain_output = !terminal::output_is_terminal();
  state.view.utf8 = terminal::utf8_locale();
  terminal::size(state.view.columns, state.view.rows);
}

int finish(int status) {
  state.ending = true;
  if (state.plain_output) plain_leave_line();
  present(true);
  terminal::close();
  // May not return: a stop request ends the process here, after the terminal is given back.
  terminal::end_as_requested();
  return status;
}

}  // namespace

int run(const std::function<void()>& program, KeyInput keys) {
  start(keys);
  int status = 0;
  try {
    program();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  return finish(status);
}

void end_program(int status) { throw ProgramEnd{status}; }

void clear_screen() {
  screen_clear(state.screen);
  plain_leave_line();
}

void set_text_color(int colour) {
  if (colour >= 0 && colour <= 15) state.screen.colour = static_cast<unsigned char>(colour);
}

void goto_xy(int x, int y) {
  // Compared before the move changes cursor_y: from row 5, going to row 6 ends the open line,
  // while another column of row 5 continues it.
  if (y != state.screen.cursor_y) plain_leave_line();
  screen_goto(state.screen, x, y);
}

void write_text(std::string_view s) {
  check_end_requests();
  check_pending();
  screen_put(state.screen, s);
  check(plain_text(s));
}

void write_line(std::string_view s) {
  write_text(s);
  // The model's line ends first, as check may throw.
  screen_line_end(state.screen);
  check(plain_line_end());
}

void write_number(long n) { write_text(std::to_string(n)); }

void write_line_unchecked(std::string_view s) {
  put_text(s);
  put_line_end();
}

void run_time_error(int e) {
  state.ending = true;
  // Long enough for any 32-bit int: 14 + 11 + 14 characters and the final null make 40.
  char report[48];
  std::snprintf(report, sizeof report, "Runtime error %03d at 0000:0000.", e);
  put_text(report);
  put_line_end();
  end_program(e);
}

// The first error wins; write_text raises it at the next write.
void set_pending_error(int e) {
  if (state.pending_error == 0) state.pending_error = e;
}

int pending_error() { return state.pending_error; }

const Screen& screen() { return state.screen; }

void set_key_wait_observer(KeyWaitObserver observer) { state.observer = observer; }

}  // namespace console

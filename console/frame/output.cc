// The drawing on the screen model and the plain output: what the program
// writes, how it reaches the terminal, and the checks at each write.
#include "console/frame/console_state.h"
#include "console/terminals/terminal.h"

namespace console {

namespace detail {

int present(bool last) {
  if (state.plain_output) return 0;
  if (terminal::take_redraw_request()) {
    terminal::size(state.view.columns, state.view.rows);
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
  for (char ch : s) append_glyph(out, static_cast<unsigned char>(ch), state.view.charset);
  state.plain_line_open = true;
  return plain_write(out);
}

int plain_line_end() {
  state.plain_line_open = false;
  return plain_write("\n");
}

void check(int error) {
  if (error != 0) output_failed(error);
}

// Without keys to wait for, each write goes out at once, so that the
// screen shows the run's progress and a failing terminal is seen at the step
// that met it.
void send_now() {
  if (state.present_each_write && !state.plain_output) check(present());
}

}  // namespace

// Plain mode has no rows to move between: a move to another row, or a
// cleared screen, ends the line that was being written.
int plain_leave_line() { return state.plain_line_open ? plain_line_end() : 0; }

void put_text(std::string_view s) {
  screen_put(state.screen, s);
  plain_text(s);
}

void put_line_end() {
  screen_line_end(state.screen);
  plain_line_end();
}

}  // namespace detail

using namespace detail;

void clear_screen() {
  screen_clear(state.screen);
  plain_leave_line();
}

void set_text_color(Colour colour) { state.screen.colour = static_cast<unsigned char>(colour); }

void goto_xy(int x, int y) {
  if (y != state.screen.cursor_y) plain_leave_line();
  screen_goto(state.screen, x, y);
}

void write_text(std::string_view s) {
  check_end_requests();
  screen_put(state.screen, s);
  check(plain_text(s));
  send_now();
}

void write_line(std::string_view s) {
  write_text(s);
  screen_line_end(state.screen);
  check(plain_line_end());
  send_now();
}

void write_number(long n) { write_text(std::to_string(n)); }

void write_line_unchecked(std::string_view s) {
  put_text(s);
  put_line_end();
}

const Screen& screen() { return state.screen; }

void restore_screen(const Screen& saved) {
  state.screen = saved;
  plain_leave_line();
}

}  // namespace console

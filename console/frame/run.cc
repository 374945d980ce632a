// The run's life cycle: taking the terminal over and giving it back, and the
// ends of a run (the break key, a request from outside, run_time_error with
// its reason line).
#include <cerrno>
#include <cstdio>

#include "console/frame/console_state.h"
#include "console/terminals/terminal.h"
#include "game_files/error_numbers.h"

namespace console {

namespace detail {

ConsoleState state;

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

std::string output_failure_text(int error) {
  return (state.plain_output ? "standard output: " : "the terminal: ") + error_text(error);
}

void output_failed(int error) { run_time_error(error, output_failure_text(error)); }

void break_program() {
  state.ending = true;
  put_text("^C");
  put_line_end();
  end_program(game_files::error::break_key);
}

}  // namespace detail

using namespace detail;

namespace {

std::string command_name;

void start(KeyInput keys) {
  terminal::fill_closed_standard_streams();
  state = ConsoleState{};
  state.present_each_write = keys == KeyInput::none;
  terminal::open(keys == KeyInput::read);
  state.plain_output = !terminal::output_is_terminal();
  state.view.charset = terminal::charset();
  state.view.colours = terminal::colours();
  state.view.erase_in_background = terminal::erases_in_background();
  terminal::size(state.view.columns, state.view.rows);
}

// "PROGRAM: reason" on standard error.
void write_reason(const std::string& reason) {
  terminal::write_error_line((command_name.empty() ? std::string() : command_name + ": ") + reason);
}

int finish(int status, std::span<const std::string> notices) {
  state.ending = true;
  // The last output is a checked step too: a run whose screen or output
  // never arrived did not succeed.
  int error = state.plain_output ? plain_leave_line() : present(true);
  if (error != 0 && status == 0) {
    status = error;
    state.reason = output_failure_text(error);
  }
  terminal::close();
  for (const std::string& notice : notices) terminal::write_error_line(notice);
  if (!state.reason.empty()) write_reason(state.reason);
  terminal::end_as_requested();
  return status;
}

// A program that reads keys shows full screens: a terminal that cannot
// show them is named before anything is drawn or read.
int refuse_terminal(const std::string& name) {
  write_reason("the terminal " + printable(name) + " cannot show " +
               (command_name.empty() ? std::string("its") : command_name + "'s") + " screens");
  return ENOTTY;
}

}  // namespace

int run(const std::function<void()>& program, KeyInput keys, std::span<const std::string> notices) {
  if (keys == KeyInput::read) {
    const std::string screenless = terminal::screenless_terminal();
    if (!screenless.empty()) {
      for (const std::string& notice : notices) terminal::write_error_line(notice);
      return refuse_terminal(screenless);
    }
  }
  start(keys);
  int status = 0;
  try {
    program();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  return finish(status, notices);
}

void end_program(int status) { throw ProgramEnd{status}; }

void set_program_name(std::string_view command) {
  std::size_t slash = command.find_last_of("/\\");
  command_name = std::string(slash == std::string_view::npos ? command : command.substr(slash + 1));
}

const std::string& program_name() { return command_name; }

bool on_windows() { return terminal::on_windows(); }

void run_time_error(int e, std::string_view reason) {
  // A request to end that came first (a wait the step was in ended on it)
  // ends the run as it asks.
  check_end_requests();
  state.ending = true;
  state.reason = reason;
  char report[48];
  std::snprintf(report, sizeof report, "Runtime error %03d at 0000:0000.", e);
  plain_leave_line();  // in a log, the report stands on a line of its own
  put_text(report);
  put_line_end();
  end_program(e);
}

std::string error_text(int e) {
  return e == game_files::error::short_write ? "the disk is full" : terminal::error_text(e);
}

std::string printable(std::string_view text) {
  std::string out;
  for (char ch : text) out += ch >= 32 && ch < 127 ? ch : '?';
  return out;
}

}  // namespace console

// Test harness: runs a real program in a pseudo-terminal and renders what it
// writes with the terminal emulator (tests/support/emulator.h), so tests can look at the screen a user would see.
//
//   pty_test::Session s({.program = "/path/to/setup", .directory = dir});
//   ASSERT_TRUE(s.wait_for_row(1, "Main menu")) << s.screen_dump();
//   s.send("\x1b[B\r");                        // Down, Enter
//   ASSERT_TRUE(s.wait_quiet(std::chrono::milliseconds(100)));
//   EXPECT_EQ(s.fg(3, 5), 9);                  // ANSI bright red
//   s.send("q");
//   auto end = s.wait_exit();
//   ASSERT_TRUE(end && !end->signalled && end->code == 0);
//   EXPECT_TRUE(pty_test::same_mode(*s.current_termios(), s.original_termios()));
//
// Coordinates are 1-based: x is the column, y the row. Nothing here is
// thread-safe; one Session belongs to one test.
#pragma once

#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/emulator.h"

namespace pty_test {

using Millis = std::chrono::milliseconds;
constexpr Millis default_timeout{5000};

struct Options {
  std::string program{};          // path to execute (no PATH search)
  std::vector<std::string> args{};  // argv[1..]; argv[0] is program
  std::string directory{};        // working directory; empty: inherit
  int columns = 80;
  int rows = 25;
  // The window size the kernel tells the program, when it is not columns x
  // rows: 0 for a size not known, as on a serial line. The emulator keeps
  // columns x rows.
  std::optional<int> kernel_columns{};
  std::optional<int> kernel_rows{};
  // The child's environment is this process's, with TERM=xterm and
  // LANG=C.UTF-8 set and LC_ALL and NO_COLOR removed, then these entries applied in order:
  // "NAME=value" sets, a bare "NAME" removes.
  std::vector<std::string> env{};
  // Write libvterm's answers to terminal queries (cursor position report,
  // device attributes) back to the program, as a real terminal would.
  bool answer_queries = true;
  // Make the pty the controlling terminal of the child's new session. When
  // false the child runs in a session of its own without one: no job
  // control, and closing the master brings no SIGHUP.
  bool controlling_terminal = true;
  // Standard error goes to this file (created or emptied) instead of the
  // terminal; empty: the terminal.
  std::string error_path{};
};

struct ExitStatus {
  bool signalled = false;  // true: ended by a signal
  int code = 0;            // exit status (when !signalled)
  int signal = 0;          // terminating signal (when signalled)
};

// The screen as the emulator (tests/support/emulator.h) shows it.
using render_check::Cell;
using render_check::CursorPos;
using render_check::default_colour;
using render_check::rgb_colour;

enum class Trim { none, trailing };

class Session {
 public:
  // Opens the pty, records its termios, forks and execs. Throws
  // std::system_error when the pty cannot be set up or the exec fails.
  explicit Session(const Options& options);
  // Kills the child's process group (SIGKILL) if it is still running and
  // reaps it; closes the master.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pid_t pid() const { return pid_; }

  // --- input ---------------------------------------------------------------
  // Writes bytes to the master (the program reads them as keys). Keeps
  // reading output while the pty is full. False on timeout or error (e.g. the
  // master was closed).
  bool send(std::string_view bytes, Millis timeout = default_timeout);

  // --- output --------------------------------------------------------------
  // Reads all output available now into libvterm, without waiting; also
  // reaps the child if it has ended. Returns the number of bytes read.
  std::size_t pump();
  // Pumps until pred() is true (true) or the timeout passes (false). pred is
  // checked once even with a zero timeout.
  bool wait_until(const std::function<bool()>& pred, Millis timeout = default_timeout);
  // Row y contains text / some row contains text.
  bool wait_for_row(int y, std::string_view text, Millis timeout = default_timeout);
  bool wait_for_text(std::string_view text, Millis timeout = default_timeout);
  // Waits until no output has arrived for `quiet` (counted from the later of
  // the call and the last byte received). False on timeout.
  bool wait_quiet(Millis quiet, Millis timeout = default_timeout);
  // Every byte the program has written so far, as received.
  const std::string& output() const { return output_; }
  // True once reading the master reported that every slave fd is closed.
  bool output_closed() const { return output_closed_; }

  // --- screen --------------------------------------------------------------
  int columns() const { return emulator_.columns(); }
  int rows() const { return emulator_.rows(); }
  // Row y as UTF-8; blank cells are spaces.
  std::string row_text(int y, Trim trim = Trim::trailing) const;
  // All rows, trailing blanks trimmed, joined with '\n' (for failure messages).
  std::string screen_dump() const;
  Cell cell(int x, int y) const { return emulator_.cell(x, y); }
  char32_t code_point(int x, int y) const { return cell(x, y).ch; }
  int fg(int x, int y) const { return cell(x, y).fg; }
  int bg(int x, int y) const { return cell(x, y).bg; }
  CursorPos cursor() const { return emulator_.cursor(); }
  bool cursor_visible() const { return emulator_.cursor_visible(); }
  bool alt_screen() const { return emulator_.alt_screen(); }
  // What it shows, for render_check::screen_mismatch.
  render_check::Terminal view() const { return emulator_.view(); }
  // Sets the pty window size (the kernel sends SIGWINCH to the foreground
  // process group) and resizes the libvterm screen. False on error.
  bool resize(int columns, int rows);

  // --- termios -------------------------------------------------------------
  // The slave's termios as first opened, before the child ran.
  const termios& original_termios() const { return original_termios_; }
  // The slave's termios now (read through the master); nullopt once the
  // master is closed.
  std::optional<termios> current_termios() const;
  // Sets the slave's termios through the master, as a shell does to a
  // stopped job's terminal. False on error.
  bool set_termios(const termios& mode);

  // --- process -------------------------------------------------------------
  // kill(pid, sig); false if the child has already been reaped.
  bool send_signal(int sig);
  // Closes the master: the program's terminal is hung up (with SIGHUP when
  // it is the program's controlling terminal).
  void close_master();
  bool master_open() const { return master_ >= 0; }
  // Pumps output until the child ends, then reads what it left (waiting up
  // to 100 ms more only if another process still holds the terminal open).
  // nullopt on timeout.
  std::optional<ExitStatus> wait_exit(Millis timeout = default_timeout);
  // The exit status, once reaped (by pump, the waits or wait_exit).
  const std::optional<ExitStatus>& exit_status() const { return exit_; }
  bool running() const { return !exit_.has_value(); }

 private:
  void reap(bool block);
  void flush_replies();

  pid_t pid_ = -1;
  int master_ = -1;
  bool answer_queries_;
  render_check::Emulator emulator_;
  termios original_termios_{};
  std::string output_;
  bool output_closed_ = false;
  std::chrono::steady_clock::time_point last_output_;
  std::optional<ExitStatus> exit_;
};

// Compares the parts of two termios that make up the terminal mode: the four
// flag words, the control characters and the speeds.
bool same_mode(const termios& a, const termios& b);
// A one-line description (flags in hex, VMIN, VTIME, main lflag bits).
std::string describe(const termios& t);

// UTF-8 encoding of one code point.
std::string utf8(char32_t c);

}  // namespace pty_test

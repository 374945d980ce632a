#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

#include "console/terminals/terminal.h"
#include "console/text/terminal_name.h"
#include "game_files/end_signal.h"
#include "game_files/error_numbers.h"

namespace console::terminal {

namespace {

constexpr int input_fd = 0;
constexpr int output_fd = 1;
// Results of read_byte other than a byte.
constexpr int timed_out = -1;
constexpr int end_of_input = -2;
constexpr int interrupted = -3;  // a signal came

// Everything the terminal keeps between calls, in one record.
struct TerminalState {
  bool input_tty = false;
  bool output_tty = false;
  Charset active_charset = Charset::ascii;
  bool colours_wanted = true;
  bool background_erase = false;
  bool mode_saved = false;
  termios saved_mode{};

  unsigned char in_buffer[4096]{};
  ssize_t in_pos = 0;
  ssize_t in_len = 0;

  // Signal handlers write a byte here, so a wait that began just before the
  // signal came still wakes up.
  int wake_pipe[2] = {-1, -1};

  KeyDecoder decoder;  // for input that is a terminal

  volatile std::sig_atomic_t ending_signal = 0;
  int stop_signal = 0;  // the signal that take_end_request gave as a stop
  volatile std::sig_atomic_t redraw_requested = 0;
  volatile std::sig_atomic_t resumed = 0;
};

TerminalState state;

void wake_up() {
  int saved_errno = errno;
  if (state.wake_pipe[1] >= 0) {
    ssize_t ignored = ::write(state.wake_pipe[1], "", 1);
    (void)ignored;
  }
  errno = saved_errno;
}

// Only records; the program notices at its next key read or write, or at
// the wait a file step or a write is in, which is not made again.
void on_ending_signal(int sig) {
  state.ending_signal = sig;
  game_files::end_signal_came = 1;
  wake_up();
}

// Whether a write that a signal interrupted is made again: not once a
// signal that ends the run has come.
bool write_again(int err) { return err == EINTR && game_files::end_signal_came == 0; }
void on_resize(int) {
  state.redraw_requested = 1;
  wake_up();
}
void on_continue(int) {
  state.redraw_requested = 1;
  state.resumed = 1;
  wake_up();
}

void drain_wake_pipe() {
  char bytes[64];
  while (::read(state.wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// A fatal signal: give the terminal back at once, then die of the signal.
void on_fatal_signal(int sig) {
  int saved_errno = errno;
  if (state.mode_saved) tcsetattr(input_fd, TCSAFLUSH, &state.saved_mode);
  if (state.output_tty) {
    static const char reset[] = "\x1b[0m\x1b[?25h\r\n";
    ssize_t ignored = ::write(output_fd, reset, sizeof reset - 1);
    (void)ignored;
  }
  errno = saved_errno;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void set_raw_mode() {
  termios raw = state.saved_mode;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT);  // no SIGINT on a break condition
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);   // Enter stays CR
  raw.c_iflag &= ~static_cast<tcflag_t>(INPCK);   // no parity checking
  raw.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);  // keep the eighth bit
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);    // Ctrl-S and Ctrl-Q are keys
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);   // line ends are written as they are
  raw.c_cflag |= CS8;                             // 8-bit characters
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO);    // no echo
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // bytes as they come, no line buffering
  raw.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);  // Ctrl-V is a key
  raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);    // Ctrl-C and Ctrl-Z arrive as keys
  raw.c_cc[VMIN] = 1;                             // read waits for one byte
  raw.c_cc[VTIME] = 0;
  tcsetattr(input_fd, TCSAFLUSH, &raw);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting read returns so the signal is seen
  sigaction(sig, &sa, nullptr);
}

// A signal that was ignored when the program started (nohup, a background
// job of a script) stays ignored: it would not have ended the program.
void install_unless_ignored(int sig, void (*handler)(int)) {
  struct sigaction old{};
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  install(sig, handler);
}

// Signals whose default is to end the program. Each ends the run in order:
// the terminal is given back, nothing is saved, and the program then dies of
// the signal (SIGINT is the break key instead).
constexpr int ending_signals[] = {
    SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU,   SIGXFSZ, SIGPOLL, SIGPWR,  SIGSTKFLT,
};

// Signals of a fault in the program: the terminal is given back at once
// from the handler, and the signal is raised again.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void install_handlers() {
  for (int sig : ending_signals) install_unless_ignored(sig, on_ending_signal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install_unless_ignored(sig, on_ending_signal);
  install(SIGWINCH, on_resize);
  install(SIGCONT, on_continue);
  for (int sig : fatal_signals) install(sig, on_fatal_signal);
  std::signal(SIGPIPE, SIG_IGN);  // a closed output is a failed write, not a kill
}

// The next input byte, waiting at most timeout_ms (negative: no limit).
int read_byte(int timeout_ms) {
  if (state.resumed != 0) {  // the shell may have reset the mode while we were stopped
    state.resumed = 0;
    if (state.mode_saved) set_raw_mode();
  }
  if (state.in_pos < state.in_len) return state.in_buffer[state.in_pos++];
  if (state.ending_signal != 0) return interrupted;
  pollfd p[2] = {{input_fd, POLLIN, 0}, {state.wake_pipe[0], POLLIN, 0}};
  int ready = poll(p, state.wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  if (ready < 0) return errno == EINTR ? interrupted : end_of_input;
  if (ready == 0) return timed_out;
  if (p[1].revents != 0) {
    drain_wake_pipe();
    return interrupted;
  }
  ssize_t n = ::read(input_fd, state.in_buffer, sizeof state.in_buffer);
  if (n < 0 && errno == EINTR) return interrupted;
  if (n <= 0) return end_of_input;  // end of file, or the terminal is gone (EIO)
  state.in_pos = 0;
  state.in_len = n;
  return state.in_buffer[state.in_pos++];
}

// The locale's name: the first of LC_ALL, LC_CTYPE and LANG that is set, as
// setlocale takes them. Only the name is looked at, never the locale
// itself: loading it would read the system's locale files at every start,
// and an ssh session often names a locale that is not installed where the
// program runs while its terminal takes that charset all the same.
std::string_view locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::string_view environment_value(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr ? std::string_view() : value;
}

std::chrono::milliseconds now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// How long to wait for a byte: no limit, or until a partly read sequence
// must be settled.
int wait_time_ms() {
  if (!decoder_pending(state.decoder)) return -1;
  auto left = decoder_deadline(state.decoder) - now();
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace

bool on_windows() { return false; }

void fill_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: fd itself, as those below it are open.
    int null_fd = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (null_fd >= 0 && null_fd != fd) ::close(null_fd);
  }
}

void open(bool raw_keys) {
  state.input_tty = isatty(input_fd) == 1;
  // A terminal that cannot show a screen (TERM=dumb) gets plain lines, as a
  // file does.
  state.output_tty = isatty(output_fd) == 1 && shows_full_screens(environment_value("TERM"));
  state.active_charset = terminal_charset(environment_value("TERM"), locale_name());
  state.colours_wanted = environment_value("NO_COLOR").empty();
  state.background_erase = console::erases_in_background(environment_value("TERM"));
  state.decoder = key_decoder_for(state.active_charset);
  state.in_pos = state.in_len = 0;
  state.ending_signal = 0;
  state.stop_signal = 0;
  game_files::end_signal_came = 0;
  if (state.wake_pipe[0] < 0 && pipe2(state.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) state.wake_pipe[0] = state.wake_pipe[1] = -1;
  install_handlers();
  if (raw_keys && state.input_tty && tcgetattr(input_fd, &state.saved_mode) == 0) {
    state.mode_saved = true;
    set_raw_mode();
  }
}

void close() {
  if (state.mode_saved) tcsetattr(input_fd, TCSAFLUSH, &state.saved_mode);
  state.mode_saved = false;
}

bool output_is_terminal() { return state.output_tty; }
Charset charset() { return state.active_charset; }
bool colours() { return state.colours_wanted; }
bool erases_in_background() { return state.background_erase; }

std::string screenless_terminal() {
  const std::string_view term = environment_value("TERM");
  if (isatty(output_fd) != 1 || shows_full_screens(term)) return {};
  return "TERM=" + std::string(term);
}

bool keys_pending() {
  if (state.in_pos < state.in_len || decoder_pending(state.decoder)) return true;
  pollfd p{input_fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

Wait read_keys(DecodedKeys& keys) {
  keys = DecodedKeys{};
  int byte = read_byte(wait_time_ms());
  if (byte == interrupted) return Wait::interrupted;
  if (byte == end_of_input) return Wait::end_of_input;
  if (byte == timed_out)
    keys = decode_timeout(state.decoder, now());
  else if (state.input_tty)
    keys = decode_byte(state.decoder, static_cast<unsigned char>(byte), now());
  else
    keys = DecodedKeys{{Key{static_cast<unsigned char>(byte), false}}, 1};
  return Wait::keys;
}

int write_all(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(output_fd, p, left);
    if (n < 0) {
      if (write_again(errno)) continue;
      return errno == ENOSPC || errno == EDQUOT ? game_files::error::short_write : errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

void write_error_line(std::string_view line) {
  std::string text = std::string(line) + "\n";
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(2, p, left);
    if (n < 0 && write_again(errno)) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string error_text(int e) { return std::strerror(e); }

// A terminal is drawn with the portable renderer's sequences.
bool draw_screen(const Screen&, bool, int&) { return false; }

void size(int& columns, int& rows) {
  winsize ws{};
  if (ioctl(output_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    columns = screen_columns;
    rows = screen_rows;
  }
}

bool take_redraw_request() {
  if (state.redraw_requested == 0) return false;
  state.redraw_requested = 0;
  return true;
}

EndRequest take_end_request() {
  int sig = state.ending_signal;
  state.ending_signal = 0;
  if (sig == 0) return EndRequest::none;
  if (sig == SIGINT) return EndRequest::break_key;
  state.stop_signal = sig;
  return EndRequest::stop;
}

int stop_status() { return 128 + state.stop_signal; }

void end_as_requested() {
  // A signal that came after the last check still ends the run as itself.
  int sig = state.stop_signal != 0 ? state.stop_signal : state.ending_signal != SIGINT ? state.ending_signal : 0;
  if (sig == 0) return;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace console::terminal

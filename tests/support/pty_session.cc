#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/close_range.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "console/text/cp437.h"

extern char** environ;

namespace pty_test {

namespace {

using Clock = std::chrono::steady_clock;

// Longest single poll sleep: bounds how late a child's exit is noticed.
constexpr int poll_slice_ms = 10;
// Bytes taken per pump call, so a program that never stops writing cannot
// keep pump from returning.
constexpr std::size_t pump_limit = 1 << 20;

int slice_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, poll_slice_ms));
}

void set_env(std::vector<std::string>& env, const std::string& entry) {
  std::string name = entry.substr(0, entry.find('='));
  std::erase_if(env, [&](const std::string& e) {
    return e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=';
  });
  if (entry.find('=') != std::string::npos) env.push_back(entry);
}

// What the child reports through the exec-error pipe.
struct ChildError {
  int step;  // 0 setsid, 1 TIOCSCTTY, 2 dup2, 3 chdir, 4 exec
  int err;
};

const char* const step_names[] = {"setsid", "TIOCSCTTY", "dup2", "chdir", "exec"};

[[noreturn]] void child_fail(int pipe_fd, int step) {
  ChildError e{step, errno};
  ssize_t ignored = write(pipe_fd, &e, sizeof e);
  (void)ignored;
  _exit(127);
}

}  // namespace

Session::Session(const Options& options)
    : answer_queries_(options.answer_queries), emulator_(options.columns, options.rows) {
  auto fail = [&](const std::string& what, int err) {
    if (master_ >= 0) close(master_);
    master_ = -1;
    throw std::system_error(err, std::generic_category(), "pty_test::Session: " + what);
  };

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt", errno);
  if (grantpt(master_) != 0) fail("grantpt", errno);
  if (unlockpt(master_) != 0) fail("unlockpt", errno);
  char name[128];
  if (int e = ptsname_r(master_, name, sizeof name); e != 0) fail("ptsname_r", e);
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) fail(std::string("open ") + name, errno);
  if (slave <= 2) {  // keep it clear of 0-2, which dup2 leaves close-on-exec if equal
    int moved = fcntl(slave, F_DUPFD_CLOEXEC, 3);
    close(slave);
    if (moved < 0) fail("F_DUPFD_CLOEXEC", errno);
    slave = moved;
  }
  if (tcgetattr(slave, &original_termios_) != 0) {
    int e = errno;
    close(slave);
    fail("tcgetattr", e);
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.kernel_rows.value_or(options.rows));
  ws.ws_col = static_cast<unsigned short>(options.kernel_columns.value_or(options.columns));
  if (ioctl(slave, TIOCSWINSZ, &ws) != 0) {
    int e = errno;
    close(slave);
    fail("TIOCSWINSZ", e);
  }

  // Everything the child needs is built before fork: after it, the child
  // only makes async-signal-safe calls.
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  set_env(env, "TERM=xterm");
  set_env(env, "LANG=C.UTF-8");
  set_env(env, "LC_ALL");
  set_env(env, "NO_COLOR");
  for (const auto& e : options.env) set_env(env, e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{options.program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* directory = options.directory.empty() ? nullptr : options.directory.c_str();
  const bool controlling_terminal = options.controlling_terminal;

  int error_fd = -1;
  if (!options.error_path.empty()) {
    const int fd = open(options.error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    error_fd = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 3);  // clear of 0-2, as the slave
    const int e = errno;
    if (fd >= 0) close(fd);
    if (error_fd < 0) {
      close(slave);
      fail("open " + options.error_path, e);
    }
  }
  auto close_error_file = [&] {
    if (error_fd >= 0) close(error_fd);
  };

  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    close(slave);
    close_error_file();
    fail("pipe2", e);
  }

  pid_ = fork();
  if (pid_ < 0) {
    int e = errno;
    close(slave);
    close_error_file();
    close(err_pipe[0]);
    close(err_pipe[1]);
    fail("fork", e);
  }
  if (pid_ == 0) {
    // Child: default signal dispositions and mask, as from a login shell.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    if (setsid() < 0) child_fail(err_pipe[1], 0);
    // The slave was opened with O_NOCTTY, so without TIOCSCTTY the new
    // session has no controlling terminal.
    if (controlling_terminal && ioctl(slave, TIOCSCTTY, 0) != 0) child_fail(err_pipe[1], 1);
    for (int fd = 0; fd <= 2; ++fd)
      if (dup2(fd == 2 && error_fd >= 0 ? error_fd : slave, fd) < 0) child_fail(err_pipe[1], 2);
    if (slave > 2) close(slave);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // no stray descriptors in the program
    if (directory && chdir(directory) != 0) child_fail(err_pipe[1], 3);
    execve(argv[0], argv.data(), envp.data());
    child_fail(err_pipe[1], 4);
  }

  close(slave);
  close_error_file();
  close(err_pipe[1]);
  ChildError child_error{};
  ssize_t n;
  do n = read(err_pipe[0], &child_error, sizeof child_error);
  while (n < 0 && errno == EINTR);
  close(err_pipe[0]);
  if (n == static_cast<ssize_t>(sizeof child_error)) {
    reap(true);
    fail(std::string(step_names[child_error.step]) + " " + options.program, child_error.err);
  }

  int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);

  last_output_ = Clock::now();
}

Session::~Session() {
  if (pid_ > 0 && !exit_) {
    // Not yet reaped, so the process group is certainly still ours.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
}

void Session::reap(bool block) {
  if (pid_ <= 0 || exit_) return;
  int status = 0;
  pid_t r;
  do r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r != pid_) return;
  ExitStatus e;
  if (WIFSIGNALED(status)) {
    e.signalled = true;
    e.signal = WTERMSIG(status);
  } else {
    e.code = WEXITSTATUS(status);
  }
  exit_ = e;
}

bool Session::send(std::string_view bytes, Millis timeout) {
  auto deadline = Clock::now() + timeout;
  while (!bytes.empty()) {
    if (master_ < 0) return false;
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    // The pty's input queue is full: keep the program's output moving.
    pump();
    if (Clock::now() >= deadline) return false;
    pollfd p{master_, POLLOUT, 0};
    poll(&p, 1, slice_ms(deadline));
  }
  return true;
}

void Session::flush_replies() {
  const std::string replies = emulator_.take_replies();
  if (replies.empty()) return;
  if (answer_queries_ && master_ >= 0) {
    std::string_view rest = replies;
    auto deadline = Clock::now() + Millis(100);
    while (!rest.empty() && Clock::now() < deadline) {
      ssize_t n = write(master_, rest.data(), rest.size());
      if (n > 0)
        rest.remove_prefix(static_cast<std::size_t>(n));
      else if (n < 0 && errno != EINTR && errno != EAGAIN)
        break;
    }
  }
}

std::size_t Session::pump() {
  std::size_t total = 0;
  while (master_ >= 0 && total < pump_limit) {
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      emulator_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO (Linux) or end of file: every slave fd has been closed.
    if (n == 0 || errno == EIO) output_closed_ = true;
    break;
  }
  if (total > 0) last_output_ = Clock::now();
  flush_replies();
  reap(false);
  return total;
}

bool Session::wait_until(const std::function<bool()>& pred, Millis timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    pump();
    if (pred()) return true;
    if (Clock::now() >= deadline) return false;
    if (master_ >= 0 && !output_closed_) {
      pollfd p{master_, POLLIN, 0};
      poll(&p, 1, slice_ms(deadline));
    } else {
      poll(nullptr, 0, slice_ms(deadline));
    }
  }
}

bool Session::wait_for_row(int y, std::string_view text, Millis timeout) {
  return wait_until([&] { return row_text(y, Trim::none).find(text) != std::string::npos; }, timeout);
}

bool Session::wait_for_text(std::string_view text, Millis timeout) {
  return wait_until(
      [&] {
        for (int y = 1; y <= rows(); ++y)
          if (row_text(y, Trim::none).find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

bool Session::wait_quiet(Millis quiet, Millis timeout) {
  auto start = Clock::now();
  return wait_until([&] { return Clock::now() - std::max(start, last_output_) >= quiet; }, timeout);
}

std::string Session::row_text(int y, Trim trim) const {
  std::string s;
  for (int x = 1; x <= columns(); ++x) s += cell(x, y).text;
  if (trim == Trim::trailing) s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string Session::screen_dump() const {
  std::string s;
  for (int y = 1; y <= rows(); ++y) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", y);
    s += label + row_text(y) + "\n";
  }
  return s;
}

bool Session::resize(int columns, int rows) {
  if (master_ < 0) return false;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // What was written for the old size is rendered at the old size. The
  // emulator takes the new size before the program can learn of it, so
  // whatever the program draws for the new size lands on the new size.
  pump();
  emulator_.resize(columns, rows);
  return ioctl(master_, TIOCSWINSZ, &ws) == 0;
}

std::optional<termios> Session::current_termios() const {
  if (master_ < 0) return std::nullopt;
  termios t{};
  // On Linux, terminal-mode ioctls on the master act on the slave.
  if (tcgetattr(master_, &t) != 0) return std::nullopt;
  return t;
}

bool Session::set_termios(const termios& mode) { return master_ >= 0 && tcsetattr(master_, TCSANOW, &mode) == 0; }

bool Session::send_signal(int sig) {
  reap(false);
  if (pid_ <= 0 || exit_) return false;
  return kill(pid_, sig) == 0;
}

void Session::close_master() {
  if (master_ < 0) return;
  pump();
  close(master_);
  master_ = -1;
}

std::optional<ExitStatus> Session::wait_exit(Millis timeout) {
  if (!wait_until([&] { return exit_.has_value(); }, timeout)) return std::nullopt;
  // Take the last output: normally the slave is closed by now and the read
  // reports it at once; a leftover background process holding it open costs
  // this short grace period.
  wait_until([&] { return output_closed_ || master_ < 0; }, Millis(100));
  return exit_;
}

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describe(const termios& t) {
  char s[256];
  std::snprintf(s, sizeof s,
                "iflag=%#o oflag=%#o cflag=%#o lflag=%#o VMIN=%d VTIME=%d ICANON=%d ECHO=%d ISIG=%d "
                "ICRNL=%d IXON=%d OPOST=%d",
                static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_oflag),
                static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag), t.c_cc[VMIN],
                t.c_cc[VTIME], !!(t.c_lflag & ICANON), !!(t.c_lflag & ECHO), !!(t.c_lflag & ISIG),
                !!(t.c_iflag & ICRNL), !!(t.c_iflag & IXON), !!(t.c_oflag & OPOST));
  return s;
}

std::string utf8(char32_t c) {
  std::string s;
  console::append_utf8(s, c);
  return s;
}

}  // namespace pty_test

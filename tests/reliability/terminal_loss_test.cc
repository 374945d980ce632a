// The terminal goes away: the other side of setup's pseudo-terminal is
// closed while setup waits for a key and while it draws. setup must end
// within seconds, save nothing, and use little CPU on the way out (no
// spinning on a dead terminal). Two kinds of terminal: setup's controlling
// terminal, where the hang-up also brings SIGHUP, and a terminal that is not
// its controlling one, where setup only sees reads and writes fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include "child_run.h"
#include "reliability_support.h"
#include "terminal_support.h"

extern char** environ;

namespace reliability {
namespace {

using pty_test::Millis;
using Clock = std::chrono::steady_clock;

struct Ending {
  bool ended = false;
  bool signalled = false;
  int code = 0;
  int signal = 0;
  double cpu_seconds = 0;
  double seconds_after_close = 0;
};

// The two kinds of terminal behind one interface.
class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual pid_t pid() const = 0;
  virtual bool send(std::string_view keys) = 0;
  // Reads output until text has come (in the raw bytes, so a word: the
  // screen is drawn as a difference and blanks may be skipped) and the
  // program waits for a key.
  virtual bool wait_until_waiting(std::string_view text) = 0;
  virtual void close_other_side() = 0;
  virtual Ending wait_end(Millis timeout) = 0;
};

class ControllingTerminal : public Terminal {
 public:
  explicit ControllingTerminal(const Folder& folder) : cpu_before_(reaped_children_cpu_seconds()), s_(setup_options(folder)) {}
  pid_t pid() const override { return s_.pid(); }
  bool send(std::string_view keys) override { return s_.send(keys); }
  bool wait_until_waiting(std::string_view text) override {
    return s_.wait_until([&] { return s_.output().find(text) != std::string::npos; }) && wait_idle(s_);
  }
  void close_other_side() override {
    closed_ = Clock::now();
    s_.close_master();
  }
  Ending wait_end(Millis timeout) override {
    Ending e;
    std::optional<pty_test::ExitStatus> end = s_.wait_exit(timeout);
    if (!end) return e;
    e.ended = true;
    e.signalled = end->signalled;
    e.code = end->code;
    e.signal = end->signal;
    e.seconds_after_close = std::chrono::duration<double>(Clock::now() - closed_).count();
    // The session reaped the program, so its time is in our children's.
    e.cpu_seconds = reaped_children_cpu_seconds() - cpu_before_;
    return e;
  }

 private:
  double cpu_before_;
  pty_test::Session s_;
  Clock::time_point closed_;
};

// A pseudo-terminal that is no controlling terminal: the program runs in a
// session of its own without one, so closing the other side sends no signal.
class DetachedTerminal : public Terminal {
 public:
  explicit DetachedTerminal(const Folder& folder) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    std::string slave = ptsname(master_);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master_, TIOCSWINSZ, &ws);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "LANG=", 5) != 0 && std::strncmp(*e, "LC_ALL=", 7) != 0)
        env_strings.emplace_back(*e);
    env_strings.emplace_back("TERM=xterm");
    env_strings.emplace_back("LANG=C.UTF-8");
    std::vector<char*> envp;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string program = SETUP_BINARY;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setsid();
      int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
      if (fd < 0 || dup2(fd, 0) < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 || chdir(folder.path.c_str()) != 0) _exit(126);
      char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~DetachedTerminal() override {
    if (master_ >= 0) close(master_);
    if (!reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const override { return pid_; }
  bool send(std::string_view keys) override {
    while (!keys.empty()) {
      ssize_t n = write(master_, keys.data(), keys.size());
      if (n > 0) {
        keys.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        read_output();
        std::this_thread::sleep_for(Millis(1));
      } else if (n < 0 && errno != EINTR) {
        return false;
      }
    }
    return true;
  }
  bool wait_until_waiting(std::string_view text) override {
    const auto deadline = Clock::now() + Millis(10000);
    int idle = 0;
    while (Clock::now() < deadline) {
      std::size_t got = read_output();
      bool seen = output_.find(text) != std::string::npos;
      Waiting w = waiting_state(pid_);
      if (w == Waiting::unknown && seen) {
        std::this_thread::sleep_for(Millis(300));
        return true;
      }
      idle = seen && w == Waiting::key && got == 0 ? idle + 1 : 0;
      if (idle >= 2) return true;
      std::this_thread::sleep_for(Millis(3));
    }
    return false;
  }
  void close_other_side() override {
    closed_ = Clock::now();
    close(master_);
    master_ = -1;
  }
  Ending wait_end(Millis timeout) override {
    Ending e;
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    rusage usage{};
    while (Clock::now() < deadline) {
      pid_t r = wait4(pid_, &status, WNOHANG, &usage);
      if (r == pid_) {
        reaped_ = true;
        e.ended = true;
        e.signalled = WIFSIGNALED(status);
        e.signal = e.signalled ? WTERMSIG(status) : 0;
        e.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        e.seconds_after_close = std::chrono::duration<double>(Clock::now() - closed_).count();
        e.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        return e;
      }
      std::this_thread::sleep_for(Millis(5));
    }
    return e;
  }

 private:
  std::size_t read_output() {
    std::size_t total = 0;
    char buffer[4096];
    for (;;) {
      ssize_t n = master_ >= 0 ? read(master_, buffer, sizeof buffer) : -1;
      if (n <= 0) return total;
      output_.append(buffer, static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_;
  Clock::time_point closed_;
};

enum class Kind { controlling, detached };
void PrintTo(Kind k, std::ostream* os) { *os << (k == Kind::controlling ? "controlling terminal" : "detached terminal"); }

struct Situation {
  const char* name;
  const char* keys;         // from the title screen on
  const char* waits_after;  // what has been drawn when the keys are taken
  bool flood;               // then a stream of menu changes, with nobody reading
  bool close_at_once;       // then one more key, and the terminal goes at once
};

const Situation situations[] = {
    {"WaitingAtTheTitle", "", "Version", false, false},
    {"WaitingAtTheMainMenu", " ", "Passwords", false, false},
    {"WaitingAtALinePrompt", " 21C:\\NEW", "NEW", false, false},
    {"RightAfterAKeyThatRedraws", " ", "Passwords", false, true},
    {"DrawingAFloodOfScreens", " ", "Passwords", true, false},
};

class TerminalGoesAway : public ::testing::TestWithParam<std::tuple<Kind, std::size_t>> {};

TEST_P(TerminalGoesAway, SetupEndsPromptlyWithoutSavingOrSpinning) {
  const Kind kind = std::get<0>(GetParam());
  const Situation& sit = situations[std::get<1>(GetParam())];
  Folder folder;
  const std::string old_file = config_text(sample_config());
  write_file(folder.file("CONFIG10.VZ"), old_file);
  std::unique_ptr<Terminal> t;
  if (kind == Kind::controlling) {
    t = std::make_unique<ControllingTerminal>(folder);
  } else {
    t = std::make_unique<DetachedTerminal>(folder);
  }

  ASSERT_TRUE(t->wait_until_waiting("Version"));
  for (const char* k = sit.keys; *k != '\0'; ++k) {
    ASSERT_TRUE(t->send(std::string_view(k, 1)));
  }
  ASSERT_TRUE(t->wait_until_waiting(sit.waits_after)) << sit.name;
  bool blocked_in_write = false;
  if (sit.close_at_once) {
    ASSERT_TRUE(t->send("1"));
  }
  if (sit.flood) {
    // One menu change at a time, each drawn, while nobody reads the screen:
    // the terminal fills up and setup stops in the middle of a write.
    for (int i = 0; i < 400 && !blocked_in_write; ++i) {
      ASSERT_TRUE(t->send(i % 2 == 0 ? "1" : "0"));
      std::this_thread::sleep_for(Millis(1));
      blocked_in_write = waiting_state(t->pid()) == Waiting::write;
    }
    for (int i = 0; i < 200 && !blocked_in_write; ++i) {
      std::this_thread::sleep_for(Millis(5));
      blocked_in_write = waiting_state(t->pid()) == Waiting::write;
    }
    std::printf("setup %s in a write when its terminal went away\n", blocked_in_write ? "was blocked" : "was not seen");
  }
  figure("hangups_tried", 1);
  t->close_other_side();
  Ending e = t->wait_end(Millis(5000));
  ASSERT_TRUE(e.ended) << sit.name << ": setup still runs 5 seconds after its terminal went away";
  std::printf("ended %.3f s after the terminal went away, %.3f s of CPU in all, %s %d\n", e.seconds_after_close,
              e.cpu_seconds, e.signalled ? "signal" : "exit", e.signalled ? e.signal : e.code);

  // The ways a run without a terminal may end: the hang-up signal, the end
  // of key input (the break key's 255), or the failed terminal write (EIO).
  const bool accepted = e.signalled ? e.signal == SIGHUP : e.code == 255 || e.code == EIO;
  EXPECT_TRUE(accepted) << (e.signalled ? "signal " : "exit ") << (e.signalled ? e.signal : e.code);
  if (kind == Kind::detached) {
    EXPECT_FALSE(e.signalled) << "no signal comes without a controlling terminal";
  }
  if (sit.flood) {
    EXPECT_TRUE(blocked_in_write) << "the flood never filled the terminal";
  }
  EXPECT_LT(e.cpu_seconds, 2.0) << "setup used this much CPU";
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), old_file);
  EXPECT_EQ(unexpected_entries(folder.path, {"CONFIG10.VZ"}), "");
  figure("hangups_survived", accepted && e.cpu_seconds < 2.0 && read_file(folder.file("CONFIG10.VZ")) == old_file &&
                                 unexpected_entries(folder.path, {"CONFIG10.VZ"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalGoesAway,
                         ::testing::Combine(::testing::Values(Kind::controlling, Kind::detached),
                                            ::testing::Range<std::size_t>(0, std::size(situations))),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Kind::controlling ? "Controlling_" : "Detached_") +
                                  situations[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace reliability

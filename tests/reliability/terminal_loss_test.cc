// The terminal goes away: the other side of setup's pseudo-terminal is
// closed while setup waits for a key and while it draws. setup must end
// within seconds, save nothing, and use little CPU on the way out (no
// spinning on a dead terminal). Two kinds of terminal: setup's controlling
// terminal, where the hang-up also brings SIGHUP, and a terminal that is not
// its controlling one, where setup only sees reads and writes fail.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "reliability_support.h"
#include "terminal_support.h"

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

enum class Kind { controlling, detached };
void PrintTo(Kind k, std::ostream* os) { *os << (k == Kind::controlling ? "controlling terminal" : "detached terminal"); }

// setup in a pseudo-terminal of either kind. A detached one is no
// controlling terminal: the program runs in a session of its own without
// one, so closing the other side sends no signal.
class Terminal {
 public:
  Terminal(const Folder& folder, Kind kind) : cpu_before_(reaped_children_cpu_seconds()), s_(options(folder, kind)) {}
  pid_t pid() const { return s_.pid(); }
  bool send(std::string_view keys) { return s_.send(keys); }
  // Reads output until text is on the screen and the program waits for a
  // key. The screen, not the bytes: a frame sends only the cells that
  // changed, so a word typed while the program draws comes in pieces, with
  // a cursor move between them when a frame also changed rows further down.
  bool wait_until_waiting(std::string_view text) { return s_.wait_for_text(text, Millis(10000)) && wait_idle(s_); }
  std::string screen() const { return s_.screen_dump(); }
  void close_other_side() {
    closed_ = Clock::now();
    s_.close_master();
  }
  Ending wait_end(Millis timeout) {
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
  static pty_test::Options options(const Folder& folder, Kind kind) {
    pty_test::Options o = setup_options(folder);
    o.controlling_terminal = kind == Kind::controlling;
    return o;
  }

  double cpu_before_;
  pty_test::Session s_;
  Clock::time_point closed_;
};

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
  const std::string old_file = config_file_of(sample_record());
  write_file(folder.file("CONFIG10.VZ"), old_file);
  auto t = std::make_unique<Terminal>(folder, kind);

  ASSERT_TRUE(t->wait_until_waiting("Version")) << t->screen();
  for (const char* k = sit.keys; *k != '\0'; ++k) {
    ASSERT_TRUE(t->send(std::string_view(k, 1)));
  }
  ASSERT_TRUE(t->wait_until_waiting(sit.waits_after)) << sit.name << "\n" << t->screen();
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

// Signals sent to setup where it waits: the terminal gets its mode back
// exactly, CONFIG10.VZ stays as it was, and the run ends as the README says:
// status 255 for SIGINT (the break key, "^C" on the screen), death by the
// signal itself for every other signal that ends a program, the signals of a
// crash (SIGSEGV and the like) included. SIGINT, SIGTERM and SIGHUP are sent
// at every place; the rest at a menu and at a line prompt.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/menu_screens.h"
#include "tests/support/screen_match.h"

#include "tests/support/player_records.h"
#include "reliability_support.h"
#include "terminal_support.h"

namespace reliability {
namespace {

using pty_test::Session;

class SignalAt : public ::testing::TestWithParam<std::tuple<int, std::size_t>> {
 protected:
  // The crash signals would leave core files in the game folder.
  void SetUp() override {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }
};

TEST_P(SignalAt, GivesTheTerminalBackAndSavesNothing) {
  const int sig = std::get<0>(GetParam());
  const Place& place = places[std::get<1>(GetParam())];
  Folder folder;
  const std::string old_file = config_file_of(sample_record());
  write_file(folder.file("CONFIG10.VZ"), old_file);
  Session s(setup_options(folder));
  ASSERT_TRUE(go_to(s, place));
  ASSERT_TRUE(wait_idle(s)) << s.screen_dump();

  figure("signals_tried", 1);
  ASSERT_TRUE(s.send_signal(sig));
  std::optional<pty_test::ExitStatus> end = s.wait_exit();
  ASSERT_TRUE(end.has_value()) << strsignal(sig) << " at " << place.name << ": setup did not end\n" << s.screen_dump();

  bool status_ok = false;
  if (sig == SIGINT) {
    status_ok = !end->signalled && end->code == 255;
    EXPECT_TRUE(status_ok) << "signalled " << end->signalled << " code " << end->code << " signal " << end->signal;
    // The rows run on into each other: at the title the cursor stands in the
    // last column, so "^" ends one row and "C" starts the next.
    std::string all_rows;
    for (int y = 1; y <= s.rows(); ++y) all_rows += s.row_text(y, pty_test::Trim::none);
    EXPECT_NE(all_rows.find("^C"), std::string::npos) << s.screen_dump();
  } else {
    status_ok = end->signalled && end->signal == sig;
    EXPECT_TRUE(status_ok) << "signalled " << end->signalled << " code " << end->code << " signal " << end->signal;
  }
  std::optional<termios> mode = s.current_termios();
  ASSERT_TRUE(mode.has_value());
  const bool restored = pty_test::same_mode(*mode, s.original_termios());
  EXPECT_TRUE(restored) << "now:    " << pty_test::describe(*mode) << "\nbefore: " << pty_test::describe(s.original_termios());
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), old_file);
  EXPECT_EQ(unexpected_entries(folder.path, {"CONFIG10.VZ"}), "");
  figure("terminals_restored", restored);
  figure("signal_ends_as_documented", status_ok);
}

std::string signal_and_place(const ::testing::TestParamInfo<SignalAt::ParamType>& info) {
  const int sig = std::get<0>(info.param);
  const char* name = sigabbrev_np(sig);
  std::string sig_name = name != nullptr ? name : "RT" + std::to_string(sig - SIGRTMIN);
  return sig_name + "_" + places[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Table, SignalAt,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP),
                                            ::testing::Range<std::size_t>(0, place_count)),
                         signal_and_place);

// Places 1 and 3: the main menu and a line prompt.
INSTANTIATE_TEST_SUITE_P(OtherSignals, SignalAt,
                         ::testing::Combine(::testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                                              SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGRTMIN + 1, SIGRTMAX,
                                                              SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
                                                              SIGSYS),
                                            ::testing::Values<std::size_t>(1, 3)),
                         signal_and_place);

// A signal ignored when setup starts (nohup, a script's background job)
// stays ignored: it neither ends the run nor disturbs the screen, and the
// run then ends as usual. The others still end it.
TEST(SignalIgnoredAtStart, StaysIgnored) {
  Folder folder;
  const std::string old_file = config_file_of(sample_record());
  write_file(folder.file("CONFIG10.VZ"), old_file);
  pty_test::Options options = setup_options(folder);
  options.args = {"-c", "trap '' HUP USR1; exec \"$0\"", options.program};
  options.program = "/bin/sh";
  Session s(options);
  ASSERT_TRUE(go_to(s, places[1]));
  ASSERT_TRUE(wait_idle(s)) << s.screen_dump();
  const std::string shown = s.screen_dump();
  for (int sig : {SIGHUP, SIGUSR1}) ASSERT_TRUE(s.send_signal(sig));
  ASSERT_TRUE(wait_idle(s)) << s.screen_dump();
  EXPECT_TRUE(s.running());
  EXPECT_EQ(s.screen_dump(), shown);

  ASSERT_TRUE(s.send_signal(SIGTERM));
  std::optional<pty_test::ExitStatus> end = s.wait_exit();
  ASSERT_TRUE(end.has_value()) << s.screen_dump();
  EXPECT_TRUE(end->signalled && end->signal == SIGTERM) << "signalled " << end->signalled << " code " << end->code;
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), old_file);
}

// Whether sig waits to be handled by process pid (its own or its process's
// pending signals in /proc/PID/status).
bool signal_pending(pid_t pid, int sig) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long bit = 1ULL << (sig - 1);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
      if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
  return false;
}

// The terminal writes in the shim's log ("write N" lines).
int writes_in(const std::string& log) {
  int n = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) n += line.starts_with("write ") ? 1 : 0;
  return n;
}

// A window resized while setup writes the main menu's frame, after it last
// looked for a resize: the signal wakes the wait for a key that follows, and
// the menu is drawn anew at the new size at once, without a key. The fault
// shim holds that write until the signal has been handled.
TEST(Resize, WhileAFrameIsWrittenIsDrawnWithoutAKey) {
  Folder folder, aside;
  write_file(folder.file("CONFIG10.VZ"), config_file_of(sample_record()));
  const std::string log = aside.file("log"), go = aside.file("go");
  // In a 30x6 window, as the main menu waits for its key.
  const auto small_window = [&](const std::string& shim) {
    pty_test::Options o = setup_options(folder, shim_env(shim + ";log=" + log));
    o.columns = 30;
    o.rows = 6;
    return o;
  };
  int writes = 0;
  {
    Session s(small_window("fd=1"));
    ASSERT_TRUE(wait_idle(s) && s.send(" ") && wait_idle(s)) << s.screen_dump();
    writes = writes_in(read_file(log).value_or(""));
  }
  ASSERT_GE(writes, 2) << "the title and the main menu";
  std::remove(log.c_str());
  Session s(small_window("fd=1;stop=write;stop_nth=" + std::to_string(writes) + ";go=" + go));
  ASSERT_TRUE(wait_idle(s) && s.send(" ")) << s.screen_dump();
  const std::string held = "stop write " + std::to_string(writes) + "\n";
  ASSERT_TRUE(s.wait_until([&] { return read_file(log).value_or("").find(held) != std::string::npos; }))
      << "the main menu's write was never held";
  ASSERT_TRUE(s.resize(80, 25));
  ASSERT_TRUE(s.wait_until([&] { return !signal_pending(s.pid(), SIGWINCH); })) << "SIGWINCH never handled";
  write_file(go, "");
  const console::Screen menu = render_check::model_of(menu_screens::main_menu(), render_check::PieceText::utf8);
  const bool drawn = s.wait_until([&] { return render_check::screen_mismatch(s.view(), menu).empty(); },
                                  pty_test::Millis(1000));
  EXPECT_TRUE(drawn) << render_check::screen_mismatch(s.view(), menu) << "\n" << s.screen_dump();
  EXPECT_TRUE(s.running());
}

// A signal that ends the run, come after setup last looked for one and
// before it waits for a key: the wait ends at once all the same, and the
// run ends by the signal. The fault shim holds setup just before that wait
// (its first, at the title) until the signal has been handled.
TEST(EndingSignal, JustBeforeTheWaitForAKeyEndsTheRunAtOnce) {
  Folder folder, aside;
  const std::string old_file = config_file_of(sample_record());
  write_file(folder.file("CONFIG10.VZ"), old_file);
  const std::string log = aside.file("log"), go = aside.file("go");
  Session s(setup_options(folder, shim_env("fd=0;stop=poll;go=" + go + ";log=" + log)));
  ASSERT_TRUE(s.wait_until([&] { return read_file(log).value_or("").find("stop poll 1\n") != std::string::npos; }))
      << "the wait for a key was never held";
  ASSERT_TRUE(s.send_signal(SIGTERM));
  ASSERT_TRUE(s.wait_until([&] { return !signal_pending(s.pid(), SIGTERM); })) << "SIGTERM never handled";
  write_file(go, "");
  const std::optional<pty_test::ExitStatus> end = s.wait_exit(pty_test::Millis(2000));
  ASSERT_TRUE(end.has_value()) << "setup still waits for a key 2 s after SIGTERM\n" << s.screen_dump();
  EXPECT_TRUE(end->signalled && end->signal == SIGTERM) << "signalled " << end->signalled << " code " << end->code;
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), old_file);
}

// bulletin reads no keys, so it leaves the terminal's line settings as they
// are and the terminal's own break key stays in force: Ctrl-C typed while it
// works ends it with status 255, and the previous bulletin stays.
TEST(BulletinBreakKey, CtrlCFromTheTerminalEndsTheRunAndKeepsTheOldBulletin) {
  Folder folder;
  Folder logs;
  write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes({}, 200));
  write_file(folder.file("VZBG10.TXT"), "old bulletin\r\n");
  const std::string log = logs.file("shim.log");
  pty_test::Options options{.program = BULLETIN_BINARY, .directory = folder.path,
                            .env = shim_env("match=USERFILE;hold=1;log=" + log)};
  Session s(options);
  // The shim holds bulletin at its first read of the player file.
  ASSERT_TRUE(s.wait_until([&] { return read_file(log).value_or("").find("hold") != std::string::npos; })) << s.screen_dump();
  std::optional<termios> mode = s.current_termios();
  ASSERT_TRUE(mode.has_value());
  EXPECT_TRUE(pty_test::same_mode(*mode, s.original_termios()))
      << "while bulletin runs: " << pty_test::describe(*mode) << "\nbefore: " << pty_test::describe(s.original_termios());

  ASSERT_TRUE(s.send("\x03"));
  std::optional<pty_test::ExitStatus> end = s.wait_exit();
  ASSERT_TRUE(end.has_value()) << "bulletin did not end after Ctrl-C\n" << s.screen_dump();
  EXPECT_FALSE(end->signalled) << "signal " << end->signal;
  EXPECT_EQ(end->code, 255);
  EXPECT_NE(s.screen_dump().find("^C"), std::string::npos) << s.screen_dump();
  EXPECT_EQ(read_file(folder.file("VZBG10.TXT")), "old bulletin\r\n");
  EXPECT_EQ(unexpected_entries(folder.path, {"USERFILE.VZ", "VZBG10.TXT"}), "");
}

// A run waiting in a file step (an open, a read, a write, a lock) that a
// signal interrupts: the fault shim keeps each such call waiting until a
// signal comes, as a FIFO's open or a stalled network file system does, so
// a call made again waits again. A signal that ends nothing (SIGWINCH, a
// resize) comes first: the call is made again and waits again. An end
// signal then ends the run there as it ends it anywhere: SIGTERM as itself,
// SIGINT as the break key (255), the files as they were. The time from the
// end signal to the end is a figure.
struct WaitIn {
  const char* name;
  const char* program;
  const char* settings;  // the shim's
};

const WaitIn waits[] = {
    // The setting is read for a folder others may change.
    {"TheSettingsOpen", BULLETIN_BINARY, "match=protected_hardlinks;interrupt=open"},
    {"TheSettingsRead", BULLETIN_BINARY, "match=protected_hardlinks;interrupt=read"},
    {"ThePlayerFilesRead", BULLETIN_BINARY, "match=USERFILE.VZ;interrupt=read"},
    {"TheBulletinsWrite", BULLETIN_BINARY, "match=.VZBG10.TXT.;interrupt=write"},
    {"TheBulletinsLock", BULLETIN_BINARY, "match=.VZBG10.TXT.;interrupt=flock"},
    {"TheConfigsRead", SETUP_BINARY, "match=CONFIG10.VZ;interrupt=read"},
};

class EndSignalInAWait : public ::testing::TestWithParam<std::tuple<std::size_t, int>> {};

TEST_P(EndSignalInAWait, EndsTheRunAsTheSignalDoes) {
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  const WaitIn& wait = waits[std::get<0>(GetParam())];
  const int sig = std::get<1>(GetParam());
  Folder folder;
  Folder logs;
  ASSERT_EQ(chmod(folder.path.c_str(), 0775), 0);
  const std::string old_config = config_file_of(sample_record());
  write_file(folder.file("CONFIG10.VZ"), old_config);
  write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes({}, 200));
  write_file(folder.file("VZBG10.TXT"), "old bulletin\r\n");
  const std::string log = logs.file("shim.log");
  std::chrono::steady_clock::time_point sent{};
  bool resized = false;
  const ChildResult run =
      run_child(wait.program, folder.path,
                {.input = "x0", .env = shim_env(std::string(wait.settings) + ";log=" + log),
                 .timeout = std::chrono::seconds(5), .while_running = [&](pid_t pid) {
                   const std::string seen = read_file(log).value_or("");
                   const std::size_t first = seen.find("wait ");
                   if (first == std::string::npos) return false;
                   if (!resized) {
                     resized = true;
                     kill(pid, SIGWINCH);
                     return false;
                   }
                   if (seen.find("wait ", first + 1) == std::string::npos) return false;  // not yet waiting again
                   sent = std::chrono::steady_clock::now();
                   kill(pid, sig);
                   return true;
                 }});
  const auto ended = std::chrono::steady_clock::now();
  ASSERT_NE(sent, std::chrono::steady_clock::time_point{}) << describe(run) << ": never waited, or not again after "
                                                          << "SIGWINCH; log:\n"
                                                          << read_file(log).value_or("(none)") << run.output;
  EXPECT_FALSE(run.timed_out) << "still waiting 5 s after the signal; log:\n" << read_file(log).value_or("");
  if (sig == SIGINT) {
    EXPECT_TRUE(run.exited && run.status == 255) << describe(run) << "\n" << run.output;
  } else {
    EXPECT_TRUE(run.signalled && run.signal == sig) << describe(run) << "\n" << run.output;
  }
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), old_config);
  EXPECT_EQ(read_file(folder.file("VZBG10.TXT")), "old bulletin\r\n");
  EXPECT_EQ(unexpected_entries(folder.path, {"CONFIG10.VZ", "USERFILE.VZ", "VZBG10.TXT"}), "");
  figure("end_signal_in_a_wait_ms", std::chrono::duration_cast<std::chrono::milliseconds>(ended - sent).count());
}

INSTANTIATE_TEST_SUITE_P(FileSteps, EndSignalInAWait,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(waits)),
                                            ::testing::Values(SIGTERM, SIGINT)),
                         [](const ::testing::TestParamInfo<EndSignalInAWait::ParamType>& info) {
                           return std::string(waits[std::get<0>(info.param)].name) + "_" +
                                  sigabbrev_np(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace reliability

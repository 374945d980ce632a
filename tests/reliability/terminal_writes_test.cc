// Every write to the terminal is checked, the last one too. The program runs
// in a pseudo-terminal that is not its controlling terminal, and the fault
// shim holds its Nth write to the terminal; the other side is closed while
// it is held, so that write and all after it fail with EIO. bulletin then
// ends with status 5, and a failure before the new bulletin is in place
// leaves the old one whole and no temporary file; setup, whose terminal
// goes just before the completion screen, ends with status 5 with the file
// saved.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "folder_snapshot.h"
#include "reliability_support.h"
#include "save_faults.h"
#include "terminal_support.h"

namespace reliability {
namespace {

using pty_test::Millis;
using pty_test::Session;

// The program in a detached terminal, standard error to a file in aside.
pty_test::Options detached(const SaveCase& c, const Folder& folder, const Folder& aside, const std::string& shim) {
  pty_test::Options o;
  o.program = c.program;
  o.directory = folder.path;
  o.env = shim_env(shim);
  o.controlling_terminal = false;
  o.error_path = aside.file("error");
  return o;
}

int writes_logged(const std::string& log) {
  int n = 0;
  for (std::size_t at = log.find("write "); at != std::string::npos; at = log.find("write ", at + 1))
    if (at == 0 || log[at - 1] == '\n') ++n;
  return n;
}

// Pumps the session until the shim holds the chosen write.
bool wait_held(Session& s, const std::string& log, int nth) {
  const std::string line = "stop write " + std::to_string(nth) + "\n";
  return s.wait_until([&] { return read_file(log).value_or("").find(line) != std::string::npos; }, Millis(10000));
}

// setup's keys, each once the screen before it waits for a key: "x" past
// the title, "0" to save and leave.
::testing::AssertionResult save_keys(Session& s) {
  if (!s.wait_for_text("Configuration Set-Up for Version 1.0", Millis(10000)) || !wait_idle(s) || !s.send("x") ||
      !s.wait_for_text("Skarnvel Configuration", Millis(10000)) || !wait_idle(s) || !s.send("0"))
    return ::testing::AssertionFailure() << "setup did not take the keys:\n" << s.screen_dump();
  return ::testing::AssertionSuccess();
}

// A run without faults: how many writes it makes to the terminal, and what
// they send.
struct Plain {
  int writes = 0;
  std::string sent;
};

Plain plain_run(const SaveCase& c) {
  Folder folder, aside;
  prepare(c, folder);
  const std::string log = aside.file("log");
  Session s(detached(c, folder, aside, "fd=1;log=" + log));
  if (c.name == "setup") {
    EXPECT_TRUE(save_keys(s));
  }
  const std::optional<pty_test::ExitStatus> end = s.wait_exit(Millis(10000));
  EXPECT_TRUE(end && !end->signalled && end->code == 0) << "a run without faults failed";
  EXPECT_EQ(check_saved(c, folder), "");
  EXPECT_EQ(read_file(aside.file("error")), "");
  return {writes_logged(read_file(log).value_or("")), s.output()};
}

struct HeldRun {
  bool held = false;
  std::string sent;      // what reached the terminal before the held write
  bool replaced = false;  // the file was already replaced at that moment
  std::optional<pty_test::ExitStatus> end;
  std::string error;      // standard error
};

// Runs the program with its nth terminal write held; closes the other side
// of the terminal, then lets the write go.
HeldRun run_held(const SaveCase& c, const Folder& folder, int nth) {
  Folder aside;
  const std::string log = aside.file("log"), go = aside.file("go");
  HeldRun r;
  Session s(detached(c, folder, aside, "fd=1;stop=write;stop_nth=" + std::to_string(nth) + ";go=" + go + ";log=" + log));
  if (c.name == "setup") {
    EXPECT_TRUE(save_keys(s));
  }
  r.held = wait_held(s, log, nth);
  s.pump();
  r.sent = s.output();
  r.replaced = read_file(folder.file(c.replaced)) == c.new_content;
  s.close_master();
  write_file(go, "");
  r.end = s.wait_exit(Millis(10000));
  r.error = read_file(aside.file("error")).value_or("(none)");
  return r;
}

// One line, "PROGRAM: ...: " and the system's text for EIO.
::testing::AssertionResult eio_reason(const std::string& program, const std::string& error) {
  const std::string end = std::string(": ") + std::strerror(EIO) + "\n";
  if (error.starts_with(program + ": ") && error.ends_with(end) && error.find('\n') == error.size() - 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not one line of reason ending in \"" << escaped(end) << "\": \""
                                       << escaped(error) << "\"";
}

bool exited_with(const HeldRun& r, int code) { return r.end && !r.end->signalled && r.end->code == code; }

std::string ending(const HeldRun& r) {
  if (!r.end) return "still running";
  return r.end->signalled ? "signal " + std::to_string(r.end->signal) : "exit " + std::to_string(r.end->code);
}

TEST(TerminalWrites, BulletinStopsAtTheFirstWriteThatFails) {
  const SaveCase& c = bulletin_files();
  const Plain plain = plain_run(c);
  const int writes = plain.writes;
  ASSERT_GE(writes, 7) << "two progress lines and five category numbers, each sent as it goes";
  std::string sent_before_replacing = plain.sent;  // all of it, unless a write follows the replacement
  bool replaced_seen = false;
  for (int nth = 1; nth <= writes; ++nth) {
    Folder folder;
    prepare(c, folder);
    const HeldRun r = run_held(c, folder, nth);
    const std::string where = "terminal write " + std::to_string(nth) + " of " + std::to_string(writes);
    ASSERT_TRUE(r.held) << where << " was never held";
    std::printf("%s: %s, the bulletin %s, standard error \"%s\"\n", where.c_str(), ending(r).c_str(),
                r.replaced ? "already replaced" : "not yet replaced", escaped(r.error).c_str());
    EXPECT_TRUE(exited_with(r, EIO)) << where << ": " << ending(r);
    EXPECT_TRUE(eio_reason("bulletin", r.error)) << where;
    // Once replaced, the bulletin stays so: the writes before are a prefix.
    EXPECT_TRUE(r.replaced || !replaced_seen) << where << ": the old bulletin is back";
    if (r.replaced) {
      if (!replaced_seen) sent_before_replacing = r.sent;
      replaced_seen = true;
      EXPECT_EQ(check_saved(c, folder), "") << where;
    } else {
      EXPECT_EQ(check_untouched(c, folder), "") << where;
    }
  }
  // Every progress line and category number went out, and was checked,
  // before the new bulletin was put in place.
  for (const char* text : {"Reading USERFILE.VZ", "Creating VZBG10.TXT", "1 ", "2 ", "3 ", "4 ", "5 "})
    EXPECT_NE(sent_before_replacing.find(text), std::string::npos)
        << "\"" << text << "\" was not sent before the bulletin was replaced:\n" << escaped(sent_before_replacing);
}

TEST(TerminalWrites, SetupEndsWithTheErrorWhenTheCompletionScreenFails) {
  const SaveCase& c = setup_files();
  const int writes = plain_run(c).writes;
  ASSERT_GE(writes, 3) << "the title, the main menu and the completion screen";
  Folder folder;
  prepare(c, folder);
  const HeldRun r = run_held(c, folder, writes);
  ASSERT_TRUE(r.held) << "the last terminal write was never held";
  std::printf("terminal write %d of %d: %s, CONFIG10.VZ %s at the hold, standard error \"%s\"\n", writes, writes,
              ending(r).c_str(), r.replaced ? "saved" : "not saved", escaped(r.error).c_str());
  EXPECT_TRUE(r.replaced) << "the last write came before the save";
  EXPECT_EQ(r.sent.find("Complete"), std::string::npos) << "the completion screen was sent before the held write";
  EXPECT_TRUE(exited_with(r, EIO)) << ending(r);
  EXPECT_TRUE(eio_reason("setup", r.error));
  EXPECT_EQ(check_saved(c, folder), "");
}

// With standard error on the terminal too, the reason comes last: after the
// report and after the escape sequences that give the terminal back.
struct OnTheTerminal {
  const char* name;
  const SaveCase& (*files)();
  std::string file;     // replaced by content before the run
  std::string content;
  int status;
  std::string reason;
};

void PrintTo(const OnTheTerminal& t, std::ostream* os) { *os << t.name; }

// The sample configuration with another text on its minutes line.
std::string config_with_minutes(const std::string& text) {
  Config c = sample_record();
  std::string file = config_file_of(c);
  const std::string minutes = "\r\n" + std::to_string(c.minutes_per_call) + "\r\n";
  return file.replace(file.find(minutes) + 2, minutes.size() - 4, text);
}

class ReasonOnTheTerminal : public ::testing::TestWithParam<OnTheTerminal> {};

TEST_P(ReasonOnTheTerminal, ComesAfterTheReportAndTheTerminalsReturn) {
  const OnTheTerminal& t = GetParam();
  const SaveCase& c = t.files();
  Folder folder;
  prepare(c, folder);
  write_file(folder.file(t.file), t.content);
  const Snapshot before = snapshot(folder.path);
  pty_test::Options o;
  o.program = c.program;
  o.directory = folder.path;
  Session s(o);
  const std::optional<pty_test::ExitStatus> end = s.wait_exit(Millis(10000));
  ASSERT_TRUE(end && !end->signalled) << "still running or killed:\n" << s.screen_dump();
  EXPECT_EQ(end->code, t.status);
  const std::string& out = s.output();
  char report[40];
  std::snprintf(report, sizeof report, "Runtime error %03d at 0000:0000.", t.status);
  const std::size_t report_at = out.find(report);
  const std::size_t reason_at = out.find(t.reason);
  ASSERT_NE(report_at, std::string::npos) << escaped(out);
  ASSERT_NE(reason_at, std::string::npos) << escaped(out);
  EXPECT_LT(report_at, reason_at) << escaped(out);
  const std::size_t last_escape = out.rfind('\x1b');
  EXPECT_TRUE(last_escape == std::string::npos || last_escape < reason_at) << escaped(out);
  EXPECT_TRUE(out.ends_with(t.reason + "\r\n")) << escaped(out);
  EXPECT_EQ(differences(before, snapshot(folder.path)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReasonOnTheTerminal,
    ::testing::Values(OnTheTerminal{"ShortPlayerFile", &bulletin_files, "USERFILE.VZ", std::string(35199, '\0'), 100,
                                    "bulletin: USERFILE.VZ holds 199 of the 200 records it needs"},
                      OnTheTerminal{"NumberLineIsNoNumber", &setup_files, "CONFIG10.VZ",
                                    config_with_minutes("45min"), 106, "setup: CONFIG10.VZ line 13, Minutes/Time per call: \"45min\" is not a whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability

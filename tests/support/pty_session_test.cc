// Self-test of the pty harness, with /bin/sh scripts standing in for the
// programs.
#include "tests/support/pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

using pty_test::Millis;
using pty_test::Options;
using pty_test::Session;

Options sh(const std::string& script) { return Options{.program = "/bin/sh", .args = {"-c", script}}; }

void expect_exit_code(Session& s, int code) {
  auto end = s.wait_exit();
  ASSERT_TRUE(end.has_value()) << "still running\n" << s.screen_dump();
  EXPECT_FALSE(end->signalled) << "signal " << end->signal;
  EXPECT_EQ(end->code, code);
}

TEST(PtySession, ColoursGlyphsAndRawBytes) {
  // ESC[91m bright red, ESC[34m blue, ESC[0m reset, ESC[103m bright yellow
  // background, then U+263A in UTF-8.
  Session s(sh(R"sh(printf '\033[2J\033[1;1H\033[91mA\033[34mB\033[0mC\033[30;103mD\033[0m\342\230\272!')sh"));
  expect_exit_code(s, 0);
  EXPECT_EQ(s.columns(), 80);
  EXPECT_EQ(s.rows(), 25);
  EXPECT_EQ(s.row_text(1), "ABCD☺!");
  EXPECT_EQ(s.row_text(1, pty_test::Trim::none).size(), 80u + 2u);  // ☺ is 3 bytes, 1 cell
  EXPECT_EQ(s.fg(1, 1), 9);
  EXPECT_EQ(s.fg(2, 1), 4);
  EXPECT_EQ(s.fg(3, 1), pty_test::default_colour);
  EXPECT_EQ(s.bg(3, 1), pty_test::default_colour);
  EXPECT_EQ(s.fg(4, 1), 0);
  EXPECT_EQ(s.bg(4, 1), 11);
  EXPECT_EQ(s.code_point(5, 1), U'\u263A');
  EXPECT_EQ(s.cell(5, 1).width, 1);
  EXPECT_EQ(s.code_point(6, 1), U'!');
  EXPECT_EQ(s.code_point(7, 1), U' ');
  EXPECT_EQ(s.output(),
            "\033[2J\033[1;1H\033[91mA\033[34mB\033[0mC\033[30;103mD\033[0m\342\230\272!");
  EXPECT_TRUE(s.output_closed());
}

TEST(PtySession, CursorAndNewlineTranslation) {
  Session s(sh(R"sh(printf '\033[10;20Hhello\n\033[?25l'; sleep 30)sh"));
  ASSERT_TRUE(s.wait_for_row(10, "hello")) << s.screen_dump();
  ASSERT_TRUE(s.wait_until([&] { return !s.cursor_visible(); }));
  EXPECT_EQ(s.row_text(10), std::string(19, ' ') + "hello");
  EXPECT_EQ(s.code_point(20, 10), U'h');
  // The tty's ONLCR turned \n into \r\n: column 1 of the next row.
  EXPECT_EQ(s.cursor(), (pty_test::CursorPos{1, 11}));
  EXPECT_EQ(s.output(), "\033[10;20Hhello\r\n\033[?25l");
  EXPECT_FALSE(s.alt_screen());
  EXPECT_TRUE(s.running());
  // The destructor kills and reaps the sleeping child.
}

TEST(PtySession, KeysReachTheProgram) {
  Session s(sh(R"sh(printf 'name? '; read line; printf '\033[5;1Hgot:[%s]' "$line")sh"));
  ASSERT_TRUE(s.wait_for_row(1, "name?"));
  ASSERT_TRUE(s.send("abc\r"));
  ASSERT_TRUE(s.wait_for_row(5, "got:[abc]")) << s.screen_dump();
  EXPECT_EQ(s.row_text(1), "name? abc");  // the tty's echo
  expect_exit_code(s, 0);
}

TEST(PtySession, StandardErrorToAFile) {
  char path[] = "/tmp/pty-error-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  Options o = sh("printf screen; printf reason >&2");
  o.error_path = path;
  {
    Session s(o);
    expect_exit_code(s, 0);
    EXPECT_EQ(s.output(), "screen");
  }
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "reason");
  unlink(path);
}

TEST(PtySession, ExitCodeSignalAndHangUp) {
  {
    Session s(sh("exit 3"));
    expect_exit_code(s, 3);
    EXPECT_FALSE(s.send_signal(SIGTERM));  // already reaped
  }
  {
    Session s(sh("printf ready; exec sleep 30"));
    ASSERT_TRUE(s.wait_for_row(1, "ready"));
    ASSERT_TRUE(s.send_signal(SIGTERM));
    auto end = s.wait_exit();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->signalled);
    EXPECT_EQ(end->signal, SIGTERM);
  }
  {
    // The pty is the child's controlling terminal: hanging up sends SIGHUP.
    Session s(sh("printf ready; exec sleep 30"));
    ASSERT_TRUE(s.wait_for_row(1, "ready"));
    s.close_master();
    EXPECT_FALSE(s.master_open());
    EXPECT_FALSE(s.current_termios().has_value());
    auto end = s.wait_exit();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->signalled);
    EXPECT_EQ(end->signal, SIGHUP);
  }
  {
    // Without a controlling terminal there is no /dev/tty, and hanging up
    // sends no signal: the read fails and the script goes on to its exit.
    Options o = sh("(: </dev/tty) 2>/dev/null && printf tty || printf none; read x; exit 7");
    o.controlling_terminal = false;
    Session s(o);
    ASSERT_TRUE(s.wait_for_row(1, "none")) << s.screen_dump();
    s.close_master();
    expect_exit_code(s, 7);
  }
  {
    Session s(sh("sleep 30"));
    EXPECT_FALSE(s.wait_exit(Millis(50)).has_value());
    EXPECT_TRUE(s.running());
  }
}

TEST(PtySession, StartFailures) {
  try {
    Session s(Options{.program = "/nonexistent/program"});
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT) << e.what();
  }
  try {
    Session s(Options{.program = "/bin/true", .directory = "/nonexistent/dir"});
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT) << e.what();
    EXPECT_NE(std::string(e.what()).find("chdir"), std::string::npos) << e.what();
  }
}

TEST(PtySession, TermiosReadback) {
  {
    // Raw mode seen while the program runs, and still there after it exits.
    Session s(sh("stty raw -echo; printf ready; read x"));
    const termios original = s.original_termios();
    EXPECT_TRUE(original.c_lflag & ICANON);
    EXPECT_TRUE(original.c_lflag & ECHO);
    ASSERT_TRUE(s.wait_for_row(1, "ready"));
    auto now = s.current_termios();
    ASSERT_TRUE(now.has_value());
    EXPECT_FALSE(now->c_lflag & ICANON) << pty_test::describe(*now);
    EXPECT_FALSE(now->c_lflag & ECHO);
    EXPECT_FALSE(now->c_oflag & OPOST);
    EXPECT_FALSE(pty_test::same_mode(*now, original));
    ASSERT_TRUE(s.send("x\n"));  // raw mode: no ICRNL, so a real newline
    expect_exit_code(s, 0);
    now = s.current_termios();
    ASSERT_TRUE(now.has_value());
    EXPECT_FALSE(now->c_lflag & ICANON) << pty_test::describe(*now);
  }
  {
    // A program that puts the mode back as it found it.
    Session s(sh(R"sh(saved=$(stty -g); stty raw -echo; stty "$saved"; printf done)sh"));
    expect_exit_code(s, 0);
    auto now = s.current_termios();
    ASSERT_TRUE(now.has_value());
    EXPECT_TRUE(pty_test::same_mode(*now, s.original_termios()))
        << pty_test::describe(*now) << "\n" << pty_test::describe(s.original_termios());
  }
}

TEST(PtySession, ResizeSendsSigwinch) {
  Session s(sh(R"sh(trap 'printf "\033[2J\033[1;1Hsize:%s\033[30;100HZ" "$(stty size)"' WINCH
                  stty size; while :; do sleep 0.02; done)sh"));
  ASSERT_TRUE(s.wait_for_row(1, "25 80")) << s.screen_dump();
  ASSERT_TRUE(s.resize(100, 30));
  EXPECT_EQ(s.columns(), 100);
  EXPECT_EQ(s.rows(), 30);
  ASSERT_TRUE(s.wait_for_row(1, "size:30 100")) << s.screen_dump();
  ASSERT_TRUE(s.wait_until([&] { return s.code_point(100, 30) == U'Z'; })) << s.screen_dump();
}

TEST(PtySession, WaitQuiet) {
  // The quiet time counts from the first output, so a slow start under load
  // cannot pass for quiet; the gap before "b" is well inside it.
  Session s(sh("printf a; sleep 0.2; printf b; sleep 30"));
  ASSERT_TRUE(s.wait_for_row(1, "a")) << s.screen_dump();
  ASSERT_TRUE(s.wait_quiet(Millis(1200)));
  EXPECT_EQ(s.row_text(1), "ab");
  Session busy(sh("while :; do printf x; sleep 0.01; done"));
  EXPECT_FALSE(busy.wait_quiet(Millis(400), Millis(1000)));
  EXPECT_GT(busy.output().size(), 10u);
}

TEST(PtySession, AnswersCursorPositionQuery) {
  // The program asks where the cursor is (ESC[6n) and reads the reply raw.
  Session s(sh(R"sh(stty raw -echo; printf '\033[5;7H\033[6n'; r=$(dd bs=1 count=6 2>/dev/null)
                  printf '\033[2;1H'; printf '%s' "$r" | tr '\033' E)sh"));
  ASSERT_TRUE(s.wait_for_row(2, "E[5;7R")) << s.screen_dump();
  expect_exit_code(s, 0);
}

}  // namespace

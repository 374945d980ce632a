// Runs the built setup program in a pseudo-terminal, rendered by a terminal
// emulator, and checks what a sysop sees: the title, main menu and
// completion screens, the saved file, and that the terminal is given back
// as it was on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pty_screen.h"
#include "tests/support/pty_session.h"
#include "tests/support/sample_config.h"

namespace {

using namespace setup_pty;
using pty_test::Session;

// Line 13 is written with leading zeros and the last line has no line end;
// a save writes both in their plain form.
const std::string loaded_config = [] {
  const std::string text = test_support::sample_config_file({{12, "0045"}});
  return text.substr(0, text.size() - 2);
}();
const std::string saved_config = test_support::sample_config_file();

// The parameters of the last colour sequence (ESC [ ... m) in the output.
std::string last_colour_sequence(const std::string& out) {
  std::string last = "(none)";
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    std::size_t end = out.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && out[end] == 'm') last = out.substr(at + 2, end - at - 2);
  }
  return last;
}

// The terminal as the program found it: its mode, the cursor shown, the
// colour set back to the terminal's own (a reset, ESC [ m or ESC [ 0 m).
void expect_terminal_given_back(const Session& s) {
  EXPECT_TRUE(mode_restored(s));
  EXPECT_TRUE(s.cursor_visible());
  const std::string last = last_colour_sequence(s.output());
  EXPECT_TRUE(last == "" || last == "0") << "last colour sequence: ESC [ " << last << " m";
}

// The title screen, then any key: the main menu.
testing::AssertionResult reaches_main_menu(Session& s) {
  if (testing::AssertionResult title = shows(s, title_screen()); !title) return title;
  if (!s.send(" ")) return testing::AssertionFailure() << "the key after the title was not taken";
  return shows(s, main_menu());
}

TEST(SetupTerminal, TitleMainMenuSaveAndCompletion) {
  GameFolder folder;
  write_file(folder.file("CONFIG10.VZ"), loaded_config);
  chmod(folder.file("CONFIG10.VZ").c_str(), 0600);
  Session s(folder.options());

  ASSERT_TRUE(shows(s, title_screen()));
  ASSERT_TRUE(s.send("k"));
  ASSERT_TRUE(shows(s, main_menu()));

  // Keys that are no choice leave the main menu standing; the next key is
  // still taken as a choice ("2" opens the paths menu, "0" comes back).
  ASSERT_TRUE(s.send("x \r9Q"));
  ASSERT_TRUE(s.send("2"));
  ASSERT_TRUE(shows(s, paths_menu("C:\\GAME", "C:\\GAME\\MSG")));
  ASSERT_TRUE(s.send("0"));
  ASSERT_TRUE(shows(s, main_menu()));
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), loaded_config) << "nothing is saved before the exit";

  ASSERT_TRUE(s.send("0"));
  ASSERT_TRUE(exits_with(s, 0));
  EXPECT_EQ(screen_mismatch(s, completion_screen()), "");
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), saved_config);
  EXPECT_EQ(permissions(folder.file("CONFIG10.VZ")), 0600u);
  expect_terminal_given_back(s);
  // The shell's prompt comes below the last screen: the cursor stands at the
  // start of the row after the empty row under the tildes.
  EXPECT_EQ(s.cursor(), (pty_test::CursorPos{1, 14}));
}

TEST(SetupTerminal, MissingConfigFileShowsTheMessageInLightRed) {
  GameFolder folder;
  Session s(folder.options());
  ASSERT_TRUE(exits_with(s, 0));
  const std::string message = "CONFIG10.VZ not found in current directory.  Copy from original diskette.";
  EXPECT_EQ(screen_mismatch(s, {{{1, {{light_red, message}}}}, {1, 3}}), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path)) << "no file may be created";
  expect_terminal_given_back(s);
}

// The ways a run can be cut short at a key wait, each at the main menu and
// in the middle of a typed line.
struct CutShort {
  const char* name;
  std::function<void(Session&)> act;
  bool by_signal;  // the program dies of `signal` after giving the terminal back
  int signal;
  int code;        // otherwise its exit status, after "^C"
};

TEST(SetupTerminal, BreakAndSignalsLeaveTheFileAndGiveTheTerminalBack) {
  const CutShort cases[] = {
      {"Ctrl-C", [](Session& s) { s.send("\x03"); }, false, 0, 255},
      {"SIGINT", [](Session& s) { s.send_signal(SIGINT); }, false, 0, 255},
      {"SIGTERM", [](Session& s) { s.send_signal(SIGTERM); }, true, SIGTERM, 0},
      {"SIGHUP", [](Session& s) { s.send_signal(SIGHUP); }, true, SIGHUP, 0},
  };
  const std::string prompt = "Path/Dir that main files are located  -/\\-: ";
  for (const CutShort& c : cases)
    for (bool in_line : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (in_line ? " while typing a path" : " at the main menu"));
      GameFolder folder;
      write_file(folder.file("CONFIG10.VZ"), loaded_config);
      Session s(folder.options());
      ASSERT_TRUE(reaches_main_menu(s));
      int row = 10;
      std::string before = "-/\\-: ";
      if (in_line) {
        ASSERT_TRUE(s.send("21abc"));
        ASSERT_TRUE(s.wait_for_row(9, prompt + "abc")) << s.screen_dump();
        row = 9;
        before = prompt + "abc";
      }
      c.act(s);
      auto end = s.wait_exit();
      ASSERT_TRUE(end.has_value()) << "still running\n" << s.screen_dump();
      EXPECT_EQ(end->signalled, c.by_signal);
      if (c.by_signal) {
        EXPECT_EQ(end->signal, c.signal);
        EXPECT_EQ(s.row_text(row), before.substr(0, before.find_last_not_of(' ') + 1));
      } else {
        EXPECT_EQ(end->code, c.code);
        EXPECT_EQ(s.row_text(row), before + "^C");
        EXPECT_EQ(s.cursor(), (pty_test::CursorPos{1, row + 1}));
      }
      EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), loaded_config);
      expect_terminal_given_back(s);
    }
}

// Stopped (by kill -STOP, as a job) and continued after the shell set the
// terminal back to line mode: setup takes its raw mode again, so a key
// acts at once, and draws the whole screen again.
TEST(SetupTerminal, AStoppedRunContinuesInRawModeWithItsScreenDrawnAgain) {
  GameFolder folder;
  write_file(folder.file("CONFIG10.VZ"), loaded_config);
  Session s(folder.options());
  ASSERT_TRUE(reaches_main_menu(s));
  ASSERT_TRUE(s.wait_quiet(pty_test::Millis(200)));
  const auto raw = s.current_termios();
  ASSERT_TRUE(raw.has_value());

  ASSERT_TRUE(s.send_signal(SIGSTOP));
  ASSERT_TRUE(s.set_termios(s.original_termios()));
  const std::size_t before_continue = s.output().size();
  ASSERT_TRUE(s.send_signal(SIGCONT));
  ASSERT_TRUE(s.wait_until([&] {
    const auto now = s.current_termios();
    return now && pty_test::same_mode(*now, *raw);
  })) << "mode after SIGCONT: " << pty_test::describe(*s.current_termios());
  ASSERT_TRUE(s.wait_quiet(pty_test::Millis(200)));
  const std::string redrawn = s.output().substr(before_continue);
  EXPECT_NE(redrawn.find("Sysop Passwords"), std::string::npos) << "no redraw after SIGCONT";

  ASSERT_TRUE(s.send("1"));  // no Enter: the key is read at once
  EXPECT_TRUE(s.wait_for_text("System Operator's Passwords")) << s.screen_dump();
  ASSERT_TRUE(s.send("00"));
  ASSERT_TRUE(exits_with(s, 0));
  expect_terminal_given_back(s);
}

// Escape sequences of keys without a character code reach the main menu as
// 0 and the key's code; nothing of the sequence arrives as typed characters.
struct KeySequence {
  const char* name;
  const char* bytes;
  bool opens_passwords_menu;  // its code is that of "1" (49)
};

TEST(SetupTerminal, KeySequencesAtTheMainMenuDoNotLeakCharacters) {
  const KeySequence cases[] = {
      {"Up", "\x1b[A", false},
      {"Down, application mode", "\x1bOB", false},
      {"Ctrl-Right", "\x1b[1;5C", false},
      {"F5, digits inside", "\x1b[15~", false},
      {"Delete, a 3 inside", "\x1b[3~", false},
      {"F2 of the Linux console", "\x1b[[B", false},
      {"unknown, digits inside", "\x1b[12;34x", false},
      {"unknown tilde key", "\x1b[99~", false},
      {"Alt+N gives 49", "\x1bn", true},
  };
  for (const KeySequence& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder folder;
    write_file(folder.file("CONFIG10.VZ"), loaded_config);
    Session s(folder.options());
    ASSERT_TRUE(reaches_main_menu(s));
    // "3" opens the modem menu from the main menu and is no item of the
    // passwords menu, so the screen tells where the sequence led.
    ASSERT_TRUE(s.send(std::string(c.bytes) + "3"));
    if (c.opens_passwords_menu)
      EXPECT_TRUE(shows(s, passwords_menu("******", "*****")));
    else
      EXPECT_TRUE(shows(s, modem_menu("1016", "2400")));
    ASSERT_TRUE(s.send("00"));
    ASSERT_TRUE(exits_with(s, 0));
    EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), saved_config);
  }
}

TEST(SetupTerminal, ControlBytesInASettingShowAsGlyphsAndNeverReachTheTerminal) {
  // A colour change, a window-title command with a bell, other control
  // bytes, an 8-bit CSI (155) and PC characters above 127.
  const std::string hostile = "A\x1b[31mB\x01\x7f\x1b]0;owned\x07\x9b" "2J\xb0\xe1";
  const std::string glyphs = "A\u2190[31mB\u263a\u2302\u2190]0;owned\u2022\u00a22J\u2591\u00df";
  const std::string config = test_support::sample_config_file({{6, hostile}});
  GameFolder folder;
  write_file(folder.file("CONFIG10.VZ"), config);
  Session s(folder.options());
  ASSERT_TRUE(shows(s, title_screen()));
  ASSERT_TRUE(s.send(" 2"));
  ASSERT_TRUE(shows(s, paths_menu(glyphs, "C:\\GAME\\MSG")));
  const std::string& out = s.output();
  for (const char* raw : {"\x1b[31mB", "\x1b]", "\x07", "\x01", "\x7f", "\x9b"})
    EXPECT_EQ(out.find(raw), std::string::npos) << "raw bytes of the setting reached the terminal";
  ASSERT_TRUE(s.send("00"));
  ASSERT_TRUE(exits_with(s, 0));
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), config) << "the setting is saved unchanged";
}

// The terminal's charset is told from the locale's name, in the order the
// C library takes the variables, whether or not that locale is installed
// here; in ASCII a PC character beyond it shows as "?", in an 8-bit charset
// without it as a stand-in.
TEST(SetupTerminal, TheLocaleNameTellsHowPcCharactersGoOut) {
  struct LocaleCase {
    std::vector<std::string> env;
    const char* shown;  // the PC's light shade as the terminal shows it
  };
  const LocaleCase cases[] = {
      {{"LANG=C.UTF-8"}, "\u2591"},
      {{"LANG=C"}, "?"},
      {{"LANG=POSIX", "LC_CTYPE=xx_YY.utf8"}, "\u2591"},  // LC_CTYPE before LANG; no such locale here
      {{"LANG=C.UTF-8", "LC_ALL=C"}, "?"},                  // LC_ALL before both
      {{"LANG=xx_YY.UTF-8@euro", "LC_CTYPE="}, "\u2591"},  // a modifier; an empty variable counts as unset
      {{"LANG=xx_YY.ISO-8859-1"}, "#"},                     // Latin-1 has no shades: a stand-in
      {{"LANG"}, "?"},
      {{"LANG=C.UTF-8", "TERM"}, "\u2591"},  // no TERM at all, as under cron: the locale alone tells
  };
  const std::string config = test_support::sample_config_file({{6, "C:\\\xb0"}});
  for (const LocaleCase& c : cases) {
    std::string names;
    for (const std::string& e : c.env) names += e + " ";
    SCOPED_TRACE(names);
    GameFolder folder;
    write_file(folder.file("CONFIG10.VZ"), config);
    pty_test::Options options = folder.options();
    options.env = {"LC_CTYPE"};
    options.env.insert(options.env.end(), c.env.begin(), c.env.end());
    Session s(options);
    ASSERT_TRUE(shows(s, title_screen()));
    ASSERT_TRUE(s.send(" 2"));
    EXPECT_TRUE(shows(s, paths_menu(std::string("C:\\") + c.shown, "C:\\GAME\\MSG")));
    ASSERT_TRUE(s.send("00"));
    ASSERT_TRUE(exits_with(s, 0));
  }
}

// A terminal named as one without cursor addressing cannot show the
// screens: setup ends before it draws or reads anything, with the reason
// on standard error. A missing TERM is no such name.
TEST(SetupTerminal, ADumbTerminalIsRefusedBeforeAnythingIsDrawn) {
  for (const char* term : {"TERM=dumb", "TERM=Dumb-emacs"}) {
    SCOPED_TRACE(term);
    GameFolder folder;
    write_file(folder.file("CONFIG10.VZ"), loaded_config);
    pty_test::Options options = folder.options();
    options.env = {term};
    options.error_path = folder.file("stderr");
    Session s(options);
    ASSERT_TRUE(exits_with(s, 25));
    EXPECT_EQ(s.output(), "") << "nothing drawn";
    EXPECT_EQ(read_file(folder.file("stderr")),
              "setup: the terminal " + std::string(term) + " cannot show setup's screens\n");
    EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), loaded_config);
    EXPECT_TRUE(mode_restored(s));
  }
}

// NO_COLOR set and not empty: the same screens, with no colour sequence but
// the reset; empty, it counts as unset.
TEST(SetupTerminal, NoColorDrawsTheScreensWithoutColours) {
  for (const bool set : {true, false}) {
    SCOPED_TRACE(set);
    GameFolder folder;
    write_file(folder.file("CONFIG10.VZ"), loaded_config);
    pty_test::Options options = folder.options();
    options.env = {set ? "NO_COLOR=1" : "NO_COLOR="};
    Session s(options);
    ASSERT_TRUE(shows(s, title_screen(), !set));
    ASSERT_TRUE(s.send(" "));
    ASSERT_TRUE(shows(s, main_menu(), !set));
    ASSERT_TRUE(s.send("0"));
    ASSERT_TRUE(exits_with(s, 0));
    EXPECT_EQ(screen_mismatch(s, completion_screen(), !set), "");
    const std::string out = s.output();
    int colour_sequences = 0;
    for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
      std::size_t end = out.find_first_not_of("0123456789;", at + 2);
      if (end != std::string::npos && out[end] == 'm' && end > at + 2) ++colour_sequences;
    }
    if (set) {
      EXPECT_EQ(colour_sequences, 0) << "only ESC [ m";
    } else {
      EXPECT_GT(colour_sequences, 0);
    }
    expect_terminal_given_back(s);
  }
}

// A terminal whose size the kernel does not know (0 columns, 0 rows or
// both, as a serial line or some ssh set-ups report) is taken as the PC's
// 80x25: the screens are drawn whole, not squeezed into no room.
TEST(SetupTerminal, ATerminalOfUnknownSizeIsTakenAs80x25) {
  const std::pair<int, int> kernel_sizes[] = {{0, 0}, {80, 0}, {0, 25}};
  for (const auto& [columns, rows] : kernel_sizes) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    GameFolder folder;
    write_file(folder.file("CONFIG10.VZ"), test_support::sample_config_file());
    pty_test::Options options = folder.options();
    options.kernel_columns = columns;
    options.kernel_rows = rows;
    Session s(options);
    ASSERT_TRUE(reaches_main_menu(s));
    ASSERT_TRUE(s.send("2"));
    ASSERT_TRUE(shows(s, paths_menu("C:\\GAME", "C:\\GAME\\MSG")));
    ASSERT_TRUE(s.send("00"));
    ASSERT_TRUE(exits_with(s, 0));
    EXPECT_EQ(screen_mismatch(s, completion_screen()), "");
    expect_terminal_given_back(s);
  }
}

TEST(SetupTerminal, SmallTerminalShowsWhatFitsAndAResizeRedrawsTheWholeScreen) {
  const std::string files(40, 'F');  // ends in column 72
  const std::string config = test_support::sample_config_file({{6, files}});
  GameFolder folder;
  write_file(folder.file("CONFIG10.VZ"), config);
  Session s(folder.options(60, 20));

  // The title waits at column 80, row 25: the window holds rows 6 to 25 and
  // the cursor stands as far right as the terminal allows.
  Screen title = scrolled(title_screen(), 5);
  title.cursor = {60, 20};
  ASSERT_TRUE(shows(s, title));
  ASSERT_TRUE(s.send(" "));
  ASSERT_TRUE(shows(s, main_menu()));
  ASSERT_TRUE(s.send("2"));
  // Row 4 is cut at column 60; nothing of it wraps onto row 5.
  ASSERT_TRUE(shows(s, paths_menu(files, "C:\\GAME\\MSG")));

  ASSERT_TRUE(s.resize(80, 25));
  ASSERT_TRUE(shows(s, paths_menu(files, "C:\\GAME\\MSG")));
  // Shrinking drops what the terminal held outside 30x6, keeping the
  // prompt's row 7 in the window; growing again must bring all of it back.
  ASSERT_TRUE(s.resize(30, 6));
  ASSERT_TRUE(shows(s, scrolled(paths_menu(files, "C:\\GAME\\MSG"), 1)));
  ASSERT_TRUE(s.resize(80, 25));
  ASSERT_TRUE(shows(s, paths_menu(files, "C:\\GAME\\MSG")));

  ASSERT_TRUE(s.send("00"));
  ASSERT_TRUE(exits_with(s, 0));
  EXPECT_EQ(screen_mismatch(s, completion_screen()), "");
  EXPECT_EQ(read_file(folder.file("CONFIG10.VZ")), config);
  expect_terminal_given_back(s);
}

}  // namespace

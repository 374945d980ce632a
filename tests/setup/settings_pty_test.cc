// Runs the built setup program in a pseudo-terminal, rendered by a terminal
// emulator, through its settings menus: what the sysop types, what the
// screens show on the way, and what the save writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_screen.h"
#include "tests/support/pty_session.h"

namespace {

using namespace setup_pty;
using pty_test::Session;

// The configuration the tests start from, line by line.
const std::vector<std::string> loaded_lines = test_support::sample_config_lines();

// How the Miscellaneous menu shows it.
const MiscValues loaded_misc = {"4", "45", "Y", "*********", "The Sysop", "Tower of Skarn", "N", "10"};

// A folder holding the loaded configuration, and setup started in it.
struct SetupRun {
  explicit SetupRun(int columns = 80, int rows = 25) : session(with_config(folder).options(columns, rows)) {}
  static const GameFolder& with_config(const GameFolder& f) {
    write_file(f.file("CONFIG10.VZ"), crlf_lines(loaded_lines));
    return f;
  }
  // Past the title screen to the main menu.
  testing::AssertionResult reach_main_menu() {
    if (auto r = shows(session, title_screen()); !r) return r;
    if (!session.send(" ")) return testing::AssertionFailure() << "cannot send";
    return shows(session, main_menu());
  }
  std::string config() const { return read_file(folder.file("CONFIG10.VZ")).value_or(""); }

  GameFolder folder;  // declared first: made before the session starts
  Session session;
};

std::vector<Piece> cyan(const std::string& text) { return {{light_cyan, text}}; }

const std::vector<std::vector<Piece>> quick_login_help = {
    cyan("The QUICK-LOGIN is explained in the manual.  If you are passing variables"),
    cyan("to the command line, for example:"),
    {},
    {{light_red, "C:>SKARNVEL John Doe 35 1016"}},
    {},
    cyan("Then you will want to use this QUICK-LOGIN.  If you are NOT loading up the"),
    cyan("door with variables, then you should not be using QUICK-LOGIN."),
    {},
};

// The Miscellaneous menu with the item 7 question: the help text starts on
// row 19 and the screen scrolls by two rows, leaving the prompt on row 25.
Screen quick_login_question(const MiscValues& v) {
  std::vector<std::vector<Piece>> lines = quick_login_help;
  lines.push_back(cyan("Do you wish to use the QUICK-LOGIN procedure?  -/\\-: "));
  return scrolled(with_question(misc_menu(v), 19, lines), 2);
}

TEST(SettingsTerminal, VisitFourMenusChangeSettingsAndSave) {
  SetupRun run;
  Session& s = run.session;
  ASSERT_TRUE(run.reach_main_menu());

  // System Operator's Passwords: a new access password of twelve
  // characters echoes twelve "*" and keeps ten; Enter alone empties the
  // sysop password.
  ASSERT_TRUE(s.send("1"));
  ASSERT_TRUE(shows(s, passwords_menu("******", "*****")));
  ASSERT_TRUE(s.send("1"));
  const auto access_question = [](const std::string& typed) {
    return with_question(passwords_menu("******", "*****"), 9,
                         {cyan("This password can be changed at any time when running the program."),
                          {},
                          {{light_cyan, "New access password  -/\\-: "}, {white, typed}}});
  };
  ASSERT_TRUE(shows(s, access_question("")));
  ASSERT_TRUE(s.send("Secret123456"));
  ASSERT_TRUE(shows(s, access_question(std::string(12, '*'))));
  EXPECT_EQ(s.output().find("Secret"), std::string::npos) << "the typed password reached the terminal";
  ASSERT_TRUE(s.send("\r"));
  ASSERT_TRUE(shows(s, passwords_menu("**********", "*****")));
  ASSERT_TRUE(s.send("2"));
  ASSERT_TRUE(shows(s, with_question(passwords_menu("**********", "*****"), 9,
                                     {cyan("This password will be written into the USERFILE.VZ file and"),
                                      cyan("can not be changed thereafter."),
                                      {},
                                      cyan("New sysop password  -/\\-: ")})));
  ASSERT_TRUE(s.send("\r"));
  ASSERT_TRUE(shows(s, passwords_menu("**********", "")));
  ASSERT_TRUE(s.send("0"));
  ASSERT_TRUE(shows(s, main_menu()));

  // File/Message Paths: Esc clears what was typed, Backspace (DEL from the
  // terminal) takes back one character.
  ASSERT_TRUE(s.send("2"));
  ASSERT_TRUE(shows(s, paths_menu("C:\\GAME", "C:\\GAME\\MSG")));
  ASSERT_TRUE(s.send("1"));
  const auto files_question = [](const std::string& typed) {
    return with_question(paths_menu("C:\\GAME", "C:\\GAME\\MSG"), 9,
                         {{{light_cyan, "Path/Dir that main files are located  -/\\-: "}, {white, typed}}});
  };
  ASSERT_TRUE(s.send("junk"));
  ASSERT_TRUE(shows(s, files_question("junk")));
  ASSERT_TRUE(s.send("\x1b"));  // a lone Esc
  ASSERT_TRUE(shows(s, files_question("")));
  ASSERT_TRUE(s.send("D:\\DOORX\x7fS\\SKARN"));
  ASSERT_TRUE(shows(s, files_question("D:\\DOORS\\SKARN")));
  ASSERT_TRUE(s.send("\r"));
  ASSERT_TRUE(shows(s, paths_menu("D:\\DOORS\\SKARN", "C:\\GAME\\MSG")));
  ASSERT_TRUE(s.send("0"));
  ASSERT_TRUE(shows(s, main_menu()));

  // Modem Handling.
  ASSERT_TRUE(s.send("3"));
  ASSERT_TRUE(shows(s, modem_menu("1016", "2400")));
  ASSERT_TRUE(s.send("1"));
  ASSERT_TRUE(shows(s, with_question(modem_menu("1016", "2400"), 9,
                                     {cyan("Com Port (1016 is Com1, 760 is Com2)  -/\\-: ")})));
  ASSERT_TRUE(s.send("760\r"));
  ASSERT_TRUE(shows(s, modem_menu("760", "2400")));
  ASSERT_TRUE(s.send("0"));
  ASSERT_TRUE(shows(s, main_menu()));

  // Miscellaneous: a number answer skips an empty line and takes the
  // hexadecimal word of the next, dropping the rest of it; a one-key
  // answer is stored as pressed.
  ASSERT_TRUE(s.send("4"));
  MiscValues misc = loaded_misc;
  ASSERT_TRUE(shows(s, misc_menu(misc)));
  ASSERT_TRUE(s.send("2"));
  const std::string minutes_prompt = "Minutes per caller each login? (45) -/\\-: ";
  ASSERT_TRUE(shows(s, with_question(misc_menu(misc), 19, {cyan(minutes_prompt)})));
  ASSERT_TRUE(s.send("\r"));
  ASSERT_TRUE(shows(s, with_question(misc_menu(misc), 19, {cyan(minutes_prompt), {}})));
  ASSERT_TRUE(s.send("  $3C min"));
  ASSERT_TRUE(shows(s, with_question(misc_menu(misc), 19, {cyan(minutes_prompt), {{white, "  $3C min"}}})));
  ASSERT_TRUE(s.send("\r"));
  misc.minutes = "60";
  ASSERT_TRUE(shows(s, misc_menu(misc)));

  ASSERT_TRUE(s.send("3"));
  ASSERT_TRUE(shows(s, with_question(misc_menu(misc), 19, {cyan("Have new users automatically validated?  -/\\-: ")})));
  ASSERT_TRUE(s.send("y"));
  misc.validated = "y";
  ASSERT_TRUE(shows(s, misc_menu(misc)));

  // Item 7: the help text scrolls the screen; Enter is no answer there, the
  // next key is.
  ASSERT_TRUE(s.send("7"));
  ASSERT_TRUE(shows(s, quick_login_question(misc)));
  ASSERT_TRUE(s.send("\rY"));
  misc.quick_login = "Y";
  ASSERT_TRUE(shows(s, misc_menu(misc)));

  EXPECT_EQ(run.config(), crlf_lines(loaded_lines)) << "the menus write no file";
  ASSERT_TRUE(s.send("0"));
  ASSERT_TRUE(shows(s, main_menu()));
  ASSERT_TRUE(s.send("0"));
  ASSERT_TRUE(exits_with(s, 0));
  EXPECT_EQ(screen_mismatch(s, completion_screen()), "");
  EXPECT_EQ(run.config(),
            crlf_lines({"4", "y", "Y", "Staff Key", "Secret1234", "", "D:\\DOORS\\SKARN", "C:\\GAME\\MSG", "760",
                          "2400", "The Sysop", "Tower of Skarn", "60", "10"}));
  EXPECT_TRUE(mode_restored(s));
}

TEST(SettingsTerminal, QuickLoginHelpScrollsTheScreenOfEightyByTwentyFive) {
  struct Size {
    int columns, rows;
  };
  for (Size size : {Size{80, 25}, Size{100, 40}, Size{132, 50}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    SetupRun run(size.columns, size.rows);
    Session& s = run.session;
    ASSERT_TRUE(run.reach_main_menu());
    ASSERT_TRUE(s.send("47"));
    // The prompt stands on row 25 of the screen, whatever the terminal's
    // size; the rows below stay empty.
    ASSERT_TRUE(shows(s, quick_login_question(loaded_misc)));
    ASSERT_TRUE(s.send("n"));
    MiscValues misc = loaded_misc;
    misc.quick_login = "n";
    ASSERT_TRUE(shows(s, misc_menu(misc)));
    ASSERT_TRUE(s.send("00"));
    ASSERT_TRUE(exits_with(s, 0));
    std::vector<std::string> saved = loaded_lines;
    saved[2] = "n";
    EXPECT_EQ(run.config(), crlf_lines(saved));
  }
}

// 80x24, the default of most terminals: the terminal shows the rows of the
// screen that hold the cursor, so the question on row 25 is seen and
// answered, and the next menu is shown from its first row again.
TEST(SettingsTerminal, QuickLoginQuestionIsSeenAndAnsweredOnEightyByTwentyFour) {
  SetupRun run(80, 24);
  Session& s = run.session;
  ASSERT_TRUE(shows(s, scrolled(title_screen(), 1)));
  ASSERT_TRUE(s.send(" "));
  ASSERT_TRUE(shows(s, main_menu()));
  ASSERT_TRUE(s.send("47"));
  ASSERT_TRUE(shows(s, scrolled(quick_login_question(loaded_misc), 1)));
  ASSERT_TRUE(s.send("j"));
  MiscValues misc = loaded_misc;
  misc.quick_login = "j";
  ASSERT_TRUE(shows(s, misc_menu(misc)));
  ASSERT_TRUE(s.send("00"));
  ASSERT_TRUE(exits_with(s, 0));
  std::vector<std::string> saved = loaded_lines;
  saved[2] = "j";
  EXPECT_EQ(run.config(), crlf_lines(saved));
}

TEST(SettingsTerminal, NumberAnswerThatIsNoWholeNumberEndsWithError106AndSavesNothing) {
  SetupRun run;
  Session& s = run.session;
  ASSERT_TRUE(run.reach_main_menu());
  // A change made earlier in the run is lost with the rest.
  ASSERT_TRUE(s.send("21E:\\NEW\r0"));
  ASSERT_TRUE(shows(s, main_menu()));
  ASSERT_TRUE(s.send("424a\r"));
  ASSERT_TRUE(exits_with(s, 106));
  EXPECT_EQ(s.row_text(19), "Minutes per caller each login? (45) -/\\-: 4a");
  // The report ends its line; the reason follows on standard error, once
  // the terminal is given back, and the shell's prompt comes after it.
  EXPECT_EQ(s.row_text(20), "Runtime error 106 at 0000:0000.");
  EXPECT_EQ(s.row_text(21), "setup: \"4a\" is not a whole number: nothing saved");
  EXPECT_EQ(s.cursor(), (pty_test::CursorPos{1, 22}));
  EXPECT_EQ(run.config(), crlf_lines(loaded_lines));
  EXPECT_TRUE(mode_restored(s));
}

TEST(SettingsTerminal, VeryLongPasteKeepsTheFirstCharactersAndNothingReachesTheNextPrompt) {
  SetupRun run;
  Session& s = run.session;
  ASSERT_TRUE(run.reach_main_menu());
  ASSERT_TRUE(s.send("21"));
  std::string pasted;
  for (int i = 0; pasted.size() < 100000; ++i) pasted += static_cast<char>('A' + i % 26);
  ASSERT_TRUE(s.send(pasted + "\r"));
  ASSERT_TRUE(shows(s, paths_menu(pasted.substr(0, 40), "C:\\GAME\\MSG")));
  ASSERT_TRUE(s.send("2"));
  ASSERT_TRUE(shows(s, with_question(paths_menu(pasted.substr(0, 40), "C:\\GAME\\MSG"), 9,
                                     {cyan("Path/Dir that messages will be stored?  -/\\-: ")})));
  ASSERT_TRUE(s.send("M\r"));
  ASSERT_TRUE(shows(s, paths_menu(pasted.substr(0, 40), "M")));
  ASSERT_TRUE(s.send("00"));
  ASSERT_TRUE(exits_with(s, 0));
  std::vector<std::string> saved = loaded_lines;
  saved[6] = pasted.substr(0, 40);
  saved[7] = "M";
  EXPECT_EQ(run.config(), crlf_lines(saved));
}

}  // namespace

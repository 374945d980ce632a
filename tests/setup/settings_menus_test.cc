/*
 * Drives the four settings menus with scripted keys and compares what they draw and store with
 * expected screens and records. A test picks a MenuCase, run_menu copies a start record into the
 * shared config and runs the menu on it, and the returned SetupRun holds the exit status, the last
 * screen and a snapshot for each wait for a key. The expected record is mostly the sample record
 * with a change applied, and the expected screen is built from that record. Since config is
 * overwritten by each run_menu call, it must be checked before the next one. Two tests also run
 * the whole program to see what reaches the configuration file.
 */
#include "setup/settings_menus.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "setup/config_file.h"
#include "setup_run.h"
#include "tests/support/escaped.h"

namespace setup {

namespace {

using namespace setup_test;

// 45 characters: the first 40 fit a field of 40, "efghi" must go nowhere.
const std::string forty = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
const std::string forty_five = forty + "efghi";

// One "*" for each character, so the length of a password still shows: "NewPass" gives seven stars
// and an empty password an empty value.
std::string mask(const std::string& password) { return std::string(password.size(), '*'); }

menu_screens::Screen passwords_screen(const ConfigRecord& r) {
  return menu_screens::passwords_menu(mask(r.access_password), mask(r.sysop_password));
}

menu_screens::Screen paths_screen(const ConfigRecord& r) { return menu_screens::paths_menu(r.files_path, r.messages_path); }

menu_screens::Screen modem_screen(const ConfigRecord& r) { return menu_screens::modem_menu(r.com_port, r.max_baud_rate); }

menu_screens::Screen misc_screen(const ConfigRecord& r) {
  // The two numbers are turned into decimal text here, so a stored -32768 is expected on the
  // screen as "-32768"; the text answers go in as stored, except the masked password.
  return menu_screens::misc_menu({r.hours_between_calls, std::to_string(r.minutes_per_call), r.new_users_validated,
                                  mask(r.staff_room_password), r.sysop_handle, r.complex_name, r.quick_login,
                                  std::to_string(r.min_post_call_ratio)});
}

// Ties the menu function under test to the builder of the screen it should draw. Both take the
// same record, so one test body can serve all four menus.
struct MenuCase {
  const char* name;
  void (*run)(ConfigRecord&);
  menu_screens::Screen (*screen)(const ConfigRecord&);
  int value_column;  // where the items' values begin
};

const MenuCase passwords{"passwords", run_passwords_menu, passwords_screen, 25};
const MenuCase paths{"paths", run_paths_menu, paths_screen, 33};
const MenuCase modem{"modem", run_modem_menu, modem_screen, 34};
const MenuCase misc{"misc", run_misc_menu, misc_screen, 34};

// The menu drawn for record r, waiting for its key after the prompt.
void expect_menu_waiting(const console::Screen& s, const MenuCase& menu, const ConfigRecord& r) {
  expect_screen(s, menu.screen(r));
  // The current colour is checked apart from the cells: it applies to what is written next, and a
  // typed answer is expected in white although the prompt before it is light cyan.
  EXPECT_EQ(s.colour, white);
}

// Compares two snapshots of a run with each other, with no expected screen involved. Columns and
// rows count from 1.
bool same_screen(const console::Screen& a, const console::Screen& b) {
  for (int y = 1; y <= console::screen_rows; ++y)
    for (int x = 1; x <= console::screen_columns; ++x)
      if (!(console::cell_at(a, x, y) == console::cell_at(b, x, y))) return false;
  // A key could move the cursor or switch the colour without altering a cell, so equal cells alone
  // do not prove that it did nothing.
  return a.cursor_x == b.cursor_x && a.cursor_y == b.cursor_y && a.colour == b.colour;
}

// The record the last run_menu edited.
ConfigRecord config;

// Runs one menu on a copy of start. The record lives outside the run, so it can still be examined
// after a run that ended early with status 106 or 255.
SetupRun run_menu(const MenuCase& menu, const ConfigRecord& start, const std::string& keys) {
  config = start;
  return run_with_keys(keys, [&] { menu.run(config); });
}

using Change = void (*)(ConfigRecord&);

// Starts from the full sample record, so comparing the result with config also catches an answer
// that landed in the wrong field or disturbed another one.
ConfigRecord changed(Change change) {
  ConfigRecord r = sample_record();
  change(r);
  return r;
}

TEST(SettingsMenus, EachMenuScreenCellByCellAndZeroReturnsAtOnce) {
  for (const MenuCase* menu : {&passwords, &paths, &modem, &misc})
    for (const ConfigRecord& record : {sample_record(), ConfigRecord{}}) {
      SCOPED_TRACE(menu->name);
      SetupRun run = run_menu(*menu, record, "0");
      EXPECT_EQ(run.status, 0);
      // The single wait is the one that reads the "0"; a second would mean that the menu drew
      // another turn before returning.
      ASSERT_EQ(run.waits.size(), 1u);
      expect_menu_waiting(run.waits[0], *menu, record);
      EXPECT_EQ(config, record);
    }
}

TEST(SettingsMenus, KeysThatAreNoItemDrawTheSameScreenAgain) {
  struct Case {
    const MenuCase* menu;
    std::string keys;
  };
  // Each string starts with the digit just after the menu's last item: 3 where there are two
  // items, 9 where there are eight. The rest are letters, control keys and punctuation.
  const Case cases[] = {
      {&passwords, "3a\x1b\r 9"},
      {&paths, "3Z\x1b\r\n"},
      {&modem, "3x\x1b\r-"},
      {&misc, "9a\x1b\r "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu->name);
    SetupRun run = run_menu(*c.menu, sample_record(), c.keys + "0");
    EXPECT_EQ(run.status, 0);
    // The added one is the closing "0". Six wrong keys in the passwords menu make seven waits, so
    // no key is skipped and none asks a further question.
    ASSERT_EQ(run.waits.size(), c.keys.size() + 1);
    for (const console::Screen& s : run.waits) expect_menu_waiting(s, *c.menu, sample_record());
    EXPECT_EQ(config, sample_record());
  }
}

TEST(SettingsMenus, LineAnswersAreStoredAsTypedAndCutToTheField) {
  struct Case {
    const MenuCase* menu;
    std::string keys;
    Change change;
    int row;            // the item's row on the next turn
    std::string shown;  // its value there
  };
  // The limits differ by field: the access password keeps 10 characters, the staff room password
  // 20, and paths, baud rate and complex name 40. The twelve typed in "abcdefghijkl" are stored as
  // "abcdefghij" and shown as ten stars. Blanks around an answer are stored too, but the text read
  // back from the row has lost its trailing ones, hence the shorter value expected for the
  // messages path.
  const Case cases[] = {
      {&passwords, "1NewPass\r", [](ConfigRecord& r) { r.access_password = "NewPass"; }, 4, "*******"},
      {&passwords, "1abcdefghijkl\r", [](ConfigRecord& r) { r.access_password = "abcdefghij"; }, 4, "**********"},
      {&passwords, "1\r", [](ConfigRecord& r) { r.access_password = ""; }, 4, ""},
      {&passwords, "2MiXeD cAsE\r", [](ConfigRecord& r) { r.sysop_password = "MiXeD cAsE"; }, 5, "**********"},
      {&paths, "1" + forty_five + "\r", [](ConfigRecord& r) { r.files_path = forty; }, 4, forty},
      {&paths, "2  D:\\MSG  \r", [](ConfigRecord& r) { r.messages_path = "  D:\\MSG  "; }, 5, "  D:\\MSG"},
      {&modem, "1760\r", [](ConfigRecord& r) { r.com_port = "760"; }, 4, "760"},
      {&modem, "2" + forty_five + "\r", [](ConfigRecord& r) { r.max_baud_rate = forty; }, 5, forty},
      {&modem, "2\r", [](ConfigRecord& r) { r.max_baud_rate = ""; }, 5, ""},
      {&misc, "14 hours\r", [](ConfigRecord& r) { r.hours_between_calls = "4 hours"; }, 4, "4 hours"},
      {&misc, "1\r", [](ConfigRecord& r) { r.hours_between_calls = ""; }, 4, ""},
      {&misc, "4Twenty-two characters!\r", [](ConfigRecord& r) { r.staff_room_password = "Twenty-two character"; },
       8, "********************"},
      {&misc, "4\r", [](ConfigRecord& r) { r.staff_room_password = ""; }, 8, ""},
      {&misc, "5Bob the Sysop\r", [](ConfigRecord& r) { r.sysop_handle = "Bob the Sysop"; }, 10, "Bob the Sysop"},
      {&misc, "6" + forty_five + "\r", [](ConfigRecord& r) { r.complex_name = forty; }, 11, forty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetupRun run = run_menu(*c.menu, sample_record(), c.keys + "0");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.waits.size(), c.keys.size() + 1);  // a wait for each key
    const ConfigRecord expected = changed(c.change);
    EXPECT_EQ(config, expected);
    // The value is also compared with text written out in the case, which does not depend on the
    // screen builders or on mask above.
    EXPECT_EQ(trimmed_row(run.waits.back(), c.row, c.menu->value_column), c.shown);
    // The last wait is the one for the closing "0", so its screen is the first turn drawn after
    // the answer.
    expect_menu_waiting(run.waits.back(), *c.menu, expected);
  }
}

TEST(SettingsMenus, TheRestOfALongLineReachesNoLaterPrompt) {
  struct Case {
    const MenuCase* menu;
    std::string keys;
    Change change;
  };
  // In each case another answer follows the long one. Were "efghi" left over from the first line,
  // it would be read as menu keys or as part of the next answer, and the second field would come
  // out wrong.
  const Case cases[] = {
      {&paths, "1" + forty_five + "\r2M\r",
       [](ConfigRecord& r) {
         r.files_path = forty;
         r.messages_path = "M";
       }},
      {&misc, "6" + forty_five + "\r3y",
       [](ConfigRecord& r) {
         r.complex_name = forty;
         r.new_users_validated = "y";
       }},
      {&misc, "5" + std::string(100000, 'x') + "\r28\r",
       [](ConfigRecord& r) {
         // Of the 100000 characters typed, 40 are kept; the "28" after the Enter then has to be
         // read as item 2 with the answer 8.
         r.sysop_handle = std::string(40, 'x');
         r.minutes_per_call = 8;
       }},
  };
  for (const Case& c : cases) {
    // The trace is cut to 60 characters, as one case has more than 100000 keys.
    SCOPED_TRACE(c.keys.substr(0, 60));
    SetupRun run = run_menu(*c.menu, sample_record(), c.keys + "0");
    EXPECT_EQ(run.status, 0);
    // The number of waits is not compared here, so this guards the call of back() below.
    ASSERT_FALSE(run.waits.empty());
    const ConfigRecord expected = changed(c.change);
    EXPECT_EQ(config, expected);
    expect_menu_waiting(run.waits.back(), *c.menu, expected);
  }
}

TEST(SettingsMenus, NumberAnswers) {
  struct Case {
    std::string keys;
    Change change;
    int row;
    std::string shown;
  };
  // The first character is the item, the rest the answer. The first word of the first line that is
  // not blank counts, and "$" marks hexadecimal: $2D is 2 * 16 + 13 = 45. Values are kept in 16
  // bits with a sign, so larger ones wrap: 32768 - 65536 = -32768 and 70000 - 65536 = 4464.
  const Case cases[] = {
      {"2-5\r", [](ConfigRecord& r) { r.minutes_per_call = -5; }, 5, "-5"},
      {"245 minutes\r", [](ConfigRecord& r) { r.minutes_per_call = 45; }, 5, "45"},
      {"2\r   \r\r  30  \r", [](ConfigRecord& r) { r.minutes_per_call = 30; }, 5, "30"},
      {"2+44\r", [](ConfigRecord& r) { r.minutes_per_call = 44; }, 5, "44"},
      {"2$2D\r", [](ConfigRecord& r) { r.minutes_per_call = 45; }, 5, "45"},
      {"232768\r", [](ConfigRecord& r) { r.minutes_per_call = -32768; }, 5, "-32768"},
      {"870000\r", [](ConfigRecord& r) { r.min_post_call_ratio = 4464; }, 15, "4464"},
      {"8-1 percent\r", [](ConfigRecord& r) { r.min_post_call_ratio = -1; }, 15, "-1"},
      {"8\r0\r", [](ConfigRecord& r) { r.min_post_call_ratio = 0; }, 15, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetupRun run = run_menu(misc, sample_record(), c.keys + "0");
    EXPECT_EQ(run.status, 0);
    // Blank lines count as well: the Enters that give no number each take a wait, but do not end
    // the question.
    ASSERT_EQ(run.waits.size(), c.keys.size() + 1);
    const ConfigRecord expected = changed(c.change);
    EXPECT_EQ(config, expected);
    EXPECT_EQ(trimmed_row(run.waits.back(), c.row, misc.value_column), c.shown);
    expect_menu_waiting(run.waits.back(), misc, expected);
  }
}

TEST(SettingsMenus, AWordThatIsNoWholeNumberEnds106) {
  // Both number items are tried with words that do not parse and with two that are too large:
  // 2147483648 is one above the 32-bit signed maximum, and $123456789 has nine hexadecimal digits.
  // These fail, whereas 70000 in the test above merely wraps.
  for (const char* item : {"2", "8"})
    for (const char* word : {"4a", "2147483648", "$123456789", "4.5", "-", "five"}) {
      SCOPED_TRACE(std::string(item) + " " + word);
      // The "0" after the Enter is there to be left unread: a menu that carried on would wait for
      // it and raise the count below.
      SetupRun run = run_menu(misc, sample_record(), std::string(item) + word + "\r0");
      EXPECT_EQ(run.status, 106);
      // One wait for the item, one for each character and one for the Enter: "4a" makes 2 + 2 = 4.
      EXPECT_EQ(run.waits.size(), 2 + std::string(word).size());  // up to the Enter: no wait for the 0
      EXPECT_EQ(config, sample_record());
      // The question and the typed word stand on row 19, and the Enter moves on to row 20, where
      // the report is written.
      EXPECT_EQ(trimmed_row(run.last, 20), "Runtime error 106 at 0000:0000.");
    }

  // Through the whole program: an answer given before is lost with the run,
  // the file keeps what it had.
  TempFolder folder;
  write_file("CONFIG10.VZ", sample_file);
  // "x" leaves the title screen, "4" opens the menu, item 1 gets a valid answer and item 2 the bad
  // word. The two zeros would return and save if the run got that far.
  SetupRun run = run_setup_with_keys("x4" "1New\r" "24a\r" "0" "0");
  EXPECT_EQ(run.status, 106);
  EXPECT_EQ(read_file("CONFIG10.VZ"), sample_file);
}

TEST(SettingsMenus, OneKeyAnswersAreStoredAsPressed) {
  struct Case {
    std::string keys;
    Change change;
  };
  // Case is kept, and blank, Esc and Backspace are answers here like any other key, with no
  // editing and no check for yes or no.
  const Case cases[] = {
      {"3y", [](ConfigRecord& r) { r.new_users_validated = "y"; }},
      {"7n", [](ConfigRecord& r) { r.quick_login = "n"; }},
      {"3 ", [](ConfigRecord& r) { r.new_users_validated = " "; }},
      {"7\x1b", [](ConfigRecord& r) { r.quick_login = "\x1b"; }},
      {"3\x08", [](ConfigRecord& r) { r.new_users_validated = "\x08"; }},
      // The answer "0" is no menu key: the turn's key stays "3".
      {"30", [](ConfigRecord& r) { r.new_users_validated = "0"; }},
      {"79", [](ConfigRecord& r) { r.quick_login = "9"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetupRun run = run_menu(misc, sample_record(), c.keys + "0");
    EXPECT_EQ(run.status, 0);
    // The waits are for the item, the answer and the closing "0"; a one-key answer needs no Enter.
    ASSERT_EQ(run.waits.size(), 3u);
    const ConfigRecord expected = changed(c.change);
    EXPECT_EQ(config, expected);
    // The next turn shows the key as the value.
    expect_menu_waiting(run.waits[2], misc, expected);
  }
}

TEST(SettingsMenus, EnterLineFeedAndCtrlZAreIgnoredAtOneKeyPrompts) {
  struct Case {
    std::string keys;
    Change change;
  };
  const Case cases[] = {
      {"3\r\n\x1aQ", [](ConfigRecord& r) { r.new_users_validated = "Q"; }},
      {"7\x1a\r\nY", [](ConfigRecord& r) { r.quick_login = "Y"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetupRun run = run_menu(misc, sample_record(), c.keys + "0");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.waits.size(), 6u);
    // Wait 1 is the question as first shown, and waits 2 to 4 come after each of the three ignored
    // keys. Wait 5 is the menu again, once the answer has been taken.
    for (int i = 2; i <= 4; ++i) EXPECT_TRUE(same_screen(run.waits[i], run.waits[1])) << "wait " << i;
    const ConfigRecord expected = changed(c.change);
    EXPECT_EQ(config, expected);
    expect_menu_waiting(run.waits[5], misc, expected);
  }
}

TEST(SettingsMenus, AKeyWithoutACharacterAtTheKeyPromptMakesTwoTurns) {
  struct Case {
    const MenuCase* menu;
    std::string keys;  // after the 0 of the key
    Change change;
  };
  // Such a key arrives as a zero followed by a code, and the menu takes each as a key of its own.
  // The zero selects nothing; the code is the first character here, so "1" opens item 1 and "3" in
  // the paths menu is no item either.
  const Case cases[] = {
      {&misc, "0", [](ConfigRecord&) {}},
      {&passwords, "1pw\r0", [](ConfigRecord& r) { r.access_password = "pw"; }},
      {&paths, "30", [](ConfigRecord&) {}},
      {&modem, "2" "14400\r0", [](ConfigRecord& r) { r.max_baud_rate = "14400"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The zero is made by count, because a string built from the literal "\0" would end before it
    // and be empty.
    SetupRun run = run_menu(*c.menu, sample_record(), std::string(1, '\0') + c.keys);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.waits.size(), c.keys.size() + 1);
    expect_menu_waiting(run.waits[0], *c.menu, sample_record());
    // The second wait follows the zero: the menu has been drawn again and nothing has changed.
    expect_menu_waiting(run.waits[1], *c.menu, sample_record());
    const ConfigRecord expected = changed(c.change);
    EXPECT_EQ(config, expected);
    expect_menu_waiting(run.waits.back(), *c.menu, expected);
  }
}

TEST(SettingsMenus, AKeyWithoutACharacterAtAOneKeyPrompt) {
  const std::string zero(1, '\0');

  // The 0 is the answer; the code 48 is the menu key of the next turn, "0",
  // which ends the menu with no key left to read.
  SetupRun run = run_menu(misc, sample_record(), "3" + zero + "0");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.waits.size(), 3u);
  // The stored answer is one character with the value zero, which differs from an empty string and
  // so has to be built by count.
  ConfigRecord expected = changed([](ConfigRecord& r) { r.new_users_validated = std::string(1, '\0'); });
  EXPECT_EQ(config, expected);
  expect_menu_waiting(run.waits[2], misc, expected);

  // The code 51 is "3": item 3's question follows on the next turn.
  run = run_menu(misc, sample_record(), "7" + zero + "3n0");
  EXPECT_EQ(run.status, 0);
  // The waits are for "7", the zero, "3", "n" and "0". Wait 2 shows the menu with the zero stored,
  // and wait 3 the question that the code opened.
  ASSERT_EQ(run.waits.size(), 5u);
  expected = changed([](ConfigRecord& r) { r.quick_login = std::string(1, '\0'); });
  expect_menu_waiting(run.waits[2], misc, expected);
  EXPECT_EQ(trimmed_row(run.waits[3], 19), "Have new users automatically validated?  -/\\-:");
  // Added after the check of wait 2, since at that point the second answer had not been given.
  expected.new_users_validated = "n";
  EXPECT_EQ(config, expected);
  expect_menu_waiting(run.waits[4], misc, expected);
}

// Each item's question, shown below the menu: the screen when the run is
// cut off by the end of input while the answer is typed (the console adds
// "^C"), or, for a one-key answer, the screen the answer is awaited on.
TEST(SettingsMenus, QuestionScreens) {
  // One row holding a prompt and the echo of a typed answer. For passwords the cases pass stars,
  // as the characters themselves are not echoed.
  auto question = [](const char* prompt, const std::string& typed) -> std::vector<Piece> {
    return {{light_cyan, prompt}, {white, typed + "^C"}};
  };
  struct Case {
    const MenuCase* menu;
    std::string keys;
    std::vector<std::vector<Piece>> lines;  // the rows from two below the key prompt on
    const char* one_key;   // the prompt of a one-key answer, or none
  };
  const char* const item3 = "Have new users automatically validated?  -/\\-: ";
  const char* const item7 = "Do you wish to use the QUICK-LOGIN procedure?  -/\\-: ";
  // The keys stop inside the answer, with no Enter. Twelve password characters echo twelve stars
  // although ten would be stored: the cut to the field does not show while typing.
  const Case cases[] = {
      {&passwords, "1Se cret",
       {{{light_cyan, "This password can be changed at any time when running the program."}},
        {},
        question("New access password  -/\\-: ", "*******")},
       nullptr},
      {&passwords, "1abcdefghijkl",
       {{{light_cyan, "This password can be changed at any time when running the program."}},
        {},
        question("New access password  -/\\-: ", "************")},
       nullptr},
      {&passwords, "2abc",
       {{{light_cyan, "This password will be written into the USERFILE.VZ file and"}},
        {{light_cyan, "can not be changed thereafter."}},
        {},
        question("New sysop password  -/\\-: ", "***")},
       nullptr},
      {&paths, "1C:\\X", {question("Path/Dir that main files are located  -/\\-: ", "C:\\X")}, nullptr},
      {&paths, "2M", {question("Path/Dir that messages will be stored?  -/\\-: ", "M")}, nullptr},
      {&modem, "1760", {question("Com Port (1016 is Com1, 760 is Com2)  -/\\-: ", "760")}, nullptr},
      {&modem, "2300", {question("Maximum Baud Rate  -/\\-: ", "300")}, nullptr},
      {&misc, "14", {question("Hours between calls? (4)  -/\\-: ", "4")}, nullptr},
      {&misc, "2-12", {question("Minutes per caller each login? (45) -/\\-: ", "-12")}, nullptr},
      {&misc, "3", {{{light_cyan, item3}}}, item3},
      {&misc, "4Pw", {question("Password to enter Staff Room remotely?  -/\\-: ", "**")}, nullptr},
      {&misc, "5Al", {question("System Operator's name/handle?  -/\\-: ", "Al")}, nullptr},
      {&misc, "6Hall", {question("Complex/Building Name?  -/\\-: ", "Hall")}, nullptr},
      {&misc, "7",
       {{{light_cyan, "The QUICK-LOGIN is explained in the manual.  If you are passing variables"}},
        {{light_cyan, "to the command line, for example:"}},
        {},
        {{light_red, "C:>SKARNVEL John Doe 35 1016"}},
        {},
        {{light_cyan, "Then you will want to use this QUICK-LOGIN.  If you are NOT loading up the"}},
        {{light_cyan, "door with variables, then you should not be using QUICK-LOGIN."}},
        {},
        {{light_cyan, item7}}},
       item7},
      {&misc, "87", {question("Minimum percentage for Post/Call ratio to enter wastelands?  -/\\-: ", "7")}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetupRun run = run_menu(*c.menu, sample_record(), c.keys);
    // 255 is the status of a run whose input ended while a key was awaited; the unfinished answer
    // must not reach the record.
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(config, sample_record());
    ASSERT_EQ(run.waits.size(), c.keys.size() + 1);  // the last at the input's end

    const menu_screens::Screen menu = c.menu->screen(sample_record());
    // For item 7 the nine lines start on row 19 and put the prompt on row 27, so the expected
    // screen is then scrolled by 27 - 25 = 2 rows and the prompt ends up on row 25.
    menu_screens::Screen want = menu_screens::with_question(menu, menu.cursor.y + 2, c.lines);
    // Rows past the 25th scroll the screen up.
    if (want.cursor.y > 25) want = menu_screens::scrolled(want, want.cursor.y - 25);
    // Wait 0 is the menu and wait 1 the question, taken before the end of input adds "^C"; a typed
    // answer is compared on the final screen instead.
    const console::Screen& s = c.one_key != nullptr ? run.waits[1] : run.last;
    // A one-key question waits after its prompt; a typed answer cut off
    // ends with "^C" and a line end.
    expect_screen(s, want, c.one_key != nullptr);
    if (c.one_key != nullptr) {
      EXPECT_EQ(s.colour, white);
    }
  }
}

TEST(SettingsMenus, SeveralAnswersInOneVisitAllStay) {
  const std::string keys = "18\r" "2-5\r" "3n" "4Key\r" "5Bob\r" "6Hall\r" "7Y" "832768\r" "0";
  SetupRun run = run_menu(misc, sample_record(), keys);
  EXPECT_EQ(run.status, 0);
  // Here keys already includes the closing "0", so nothing is added to its size.
  ASSERT_EQ(run.waits.size(), keys.size());
  const ConfigRecord expected = changed([](ConfigRecord& r) {
    r.hours_between_calls = "8";
    r.minutes_per_call = -5;
    r.new_users_validated = "n";
    r.staff_room_password = "Key";
    r.sysop_handle = "Bob";
    r.complex_name = "Hall";
    r.quick_login = "Y";
    // The answer 32768 wraps to -32768, as for the minutes.
    r.min_post_call_ratio = -32768;
  });
  EXPECT_EQ(config, expected);
  expect_menu_waiting(run.waits.back(), misc, expected);

  // Answers in several menus of one run reach the file with the main
  // menu's save.
  TempFolder folder;
  write_file("CONFIG10.VZ", sample_file);
  // After "x" at the title screen, each group opens a menu by its number, answers some items and
  // returns with "0". The last "0" is read by the main menu, which saves and ends the run.
  run = run_setup_with_keys("x" "1" "1Alpha\r" "2Beta\r" "0" "2" "1D:\\G\r" "0" "3" "29600\r" "0" "4" "2-5\r" "7y"
                            "4Key\r" "0" "0");
  EXPECT_EQ(run.status, 0);
  // The file has its own order, one value to a line: the quick-login answer is the third line and
  // the minutes the thirteenth. Items not answered, such as the messages path, keep their loaded
  // values.
  EXPECT_EQ(read_file("CONFIG10.VZ"),
            "4\r\nY\r\ny\r\nKey\r\nAlpha\r\nBeta\r\nD:\\G\r\nC:\\GAME\\MSG\r\n1016\r\n9600\r\n"
            "The Sysop\r\nTower of Skarn\r\n-5\r\n10\r\n");
}

}  // namespace
}  // namespace setup

/*
 * Checks what setup makes of CONFIG10.VZ: the record a load gives, the bytes a save writes back,
 * and how a run ends when the file is too large, malformed, missing or spelled in lower case. Some
 * tests call load_config and save_config directly inside run_with_keys; others play keys through
 * the whole program and judge its exit status, its last screen and the screens kept at its waits
 * for a key. The file is named by a relative path, so a TempFolder has to be alive before anything
 * is written or loaded.
 */
#include "setup/config_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "console/console.h"
#include "game_files/game_file.h"
#include "setup/screens.h"
#include "setup_run.h"
#include "tests/support/fake_terminal.h"

namespace setup {
namespace {

using setup_test::read_file;
using setup_test::write_file;
using setup_test::TempFolder;

using setup_test::sample_record;
const std::string& sample = setup_test::sample_file;

// Loads bytes as CONFIG10.VZ.
LoadedConfig load_bytes(const std::string& bytes) {
  write_file("CONFIG10.VZ", bytes);
  LoadedConfig loaded;
  // The load runs with no keys to read. run_with_keys returns only how the run went, so the record
  // comes out through the captured reference.
  setup_test::run_with_keys("", [&] { loaded = load_config(); });
  return loaded;
}

// One file to load, with the record it should give stated as a change to the sample record. The
// change is a plain function pointer, so the lambdas in the table cannot capture anything.
struct LoadCase {
  const char* what;
  std::string bytes;
  void (*change)(ConfigRecord&);  // what differs from the sample record
  int failure;          // the error a load leaves to report at the title
  std::string saved;  // the bytes a save writes afterwards
};

TEST(ConfigFile, LoadingAndSavingByTheFileRules) {
  TempFolder folder;
  const std::string tail12 = "Access\r\nSysop\r\nC:\\GAME\r\nC:\\GAME\\MSG\r\n1016\r\n2400\r\nThe Sysop\r\nTower of Skarn\r\n";
  const std::string head = "4\r\nY\r\nN\r\nStaff Key\r\n" + tail12;
  const LoadCase cases[] = {
      {"the sample", sample, [](ConfigRecord&) {}, 0, sample},
      {"lone LF line ends", "4\nY\nN\nStaff Key\nAccess\nSysop\nC:\\GAME\nC:\\GAME\\MSG\n1016\n2400\nThe Sysop\nTower of Skarn\n45\n10\n",
       [](ConfigRecord&) {}, 0, sample},
      {"lone CR line ends", "4\rY\rN\rStaff Key\rAccess\rSysop\rC:\\GAME\rC:\\GAME\\MSG\r1016\r2400\rThe Sysop\rTower of Skarn\r45\r10\r",
       [](ConfigRecord&) {}, 0, sample},
      {"no line end after the last line", sample.substr(0, sample.size() - 2), [](ConfigRecord&) {}, 0, sample},
      {"Ctrl-Z after the last line", sample + "\x1a" "garbage", [](ConfigRecord&) {}, 0, sample},
      {"fewer than fourteen lines", "4\r\nY\r\nN\r\n",
       [](ConfigRecord& r) { r = ConfigRecord{}; r.hours_between_calls = "4"; r.new_users_validated = "Y"; r.quick_login = "N"; },
       0, "4\r\nY\r\nN\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n0\r\n"},
      {"an empty file", "", [](ConfigRecord& r) { r = ConfigRecord{}; }, 0,
       "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n0\r\n"},
      {"Ctrl-Z ends the data mid-file", "4\r\nY\x1a\r\nN\r\n",
       [](ConfigRecord& r) { r = ConfigRecord{}; r.hours_between_calls = "4"; r.new_users_validated = "Y"; },
       0, "4\r\nY\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n0\r\n"},
      {"Yes gives Y, long lines are cut", "4\r\nYes\r\nNo way\r\n" + std::string(25, 'S') + "\r\n" + tail12 + "45\r\n10\r\n",
       [](ConfigRecord& r) { r.quick_login = "N"; r.staff_room_password = std::string(20, 'S'); }, 0,
       "4\r\nY\r\nN\r\n" + std::string(20, 'S') + "\r\n" + tail12 + "45\r\n10\r\n"},
      {"a path of 45 characters keeps 40", "4\r\nY\r\nN\r\nStaff Key\r\nAccess\r\nSysop\r\n" + std::string(45, 'p') + "\r\nC:\\GAME\\MSG\r\n1016\r\n2400\r\nThe Sysop\r\nTower of Skarn\r\n45\r\n10\r\n",
       [](ConfigRecord& r) { r.files_path = std::string(40, 'p'); }, 0,
       "4\r\nY\r\nN\r\nStaff Key\r\nAccess\r\nSysop\r\n" + std::string(40, 'p') + "\r\nC:\\GAME\\MSG\r\n1016\r\n2400\r\nThe Sysop\r\nTower of Skarn\r\n45\r\n10\r\n"},
      {"blanks, tabs and 8-bit characters stay", "  4 \t\r\nY\r\nN\r\nStaff Key\r\n\x82\xe9\xff\r\n" + tail12.substr(8) + "45\r\n10\r\n",
       [](ConfigRecord& r) { r.hours_between_calls = "  4 \t"; r.access_password = "\x82\xe9\xff"; }, 0,
       "  4 \t\r\nY\r\nN\r\nStaff Key\r\n\x82\xe9\xff\r\n" + tail12.substr(8) + "45\r\n10\r\n"},
      {"numbers: blank, digits, blank and a word; plus sign", head + " 45 min\r\n+45\r\n",
       [](ConfigRecord& r) { r.min_post_call_ratio = 45; }, 0, head + "45\r\n45\r\n"},
      {"numbers: a NUL and a tab before them are blanks too", head + std::string("\0\t45\r\n\0" "10\r\n", 11),
       [](ConfigRecord&) {}, 0, sample},
      {"numbers: hexadecimal and minus", head + "$2D\r\n-5\r\n", [](ConfigRecord& r) { r.min_post_call_ratio = -5; }, 0,
       head + "45\r\n-5\r\n"},
      {"numbers: low 16 bits, leading zeros", head + "70000\r\n0045\r\n",
       [](ConfigRecord& r) { r.minutes_per_call = 4464; r.min_post_call_ratio = 45; }, 0, head + "4464\r\n45\r\n"},
      {"a long word of leading zeros", head + "000000000000000000000045\r\n" + std::string(5000, '0') + "10\r\n",
       [](ConfigRecord& r) { r.minutes_per_call = 45; }, 0, head + "45\r\n10\r\n"},
      {"an empty line 13 takes the number of line 14", head + "\r\n10\r\n",
       [](ConfigRecord& r) { r.minutes_per_call = 10; r.min_post_call_ratio = 0; }, 0, head + "10\r\n0\r\n"},
      {"a word that is no number leaves 106 to report", head + "45min\r\n10\r\n",
       [](ConfigRecord& r) { r.minutes_per_call = 0; r.min_post_call_ratio = 0; }, 106, head + "0\r\n0\r\n"},
  };
  for (const LoadCase& c : cases) {
    const LoadedConfig loaded = load_bytes(c.bytes);
    EXPECT_TRUE(loaded.found) << c.what;
    EXPECT_EQ(loaded.failure.error, c.failure) << c.what;
    // A case names only the fields that differ from a fresh sample record; the cases with too few
    // lines start again from an empty ConfigRecord.
    ConfigRecord expected = sample_record();
    c.change(expected);
    EXPECT_TRUE(loaded.record == expected) << c.what;
    // The save goes back to the source the load found. It is called directly, so even the case
    // that left 106 is saved here, with both numbers 0; a full run would have ended at the title.
    EXPECT_EQ(setup_test::run_with_keys("", [&] { save_config(loaded.source, loaded.record); }).status, 0) << c.what;
    EXPECT_EQ(read_file("CONFIG10.VZ"), c.saved) << c.what;
  }
}

// A file of size bytes: line 1 of letters, lines 2 to 12 empty, then 0 and 0.
std::string lines_of_size(std::size_t size) {
  // The fixed part is 30 bytes: 12 line ends of 2 bytes and 6 bytes for the two zeros. A size
  // below 30 would wrap round, as std::size_t is unsigned.
  std::string lines(size - 30, 'A');
  for (int i = 0; i < 12; ++i) lines += "\r\n";
  return lines + "0\r\n0\r\n";
}

TEST(ConfigFile, LinesThatDoNotEndWithinTheReadLimitEndTheLoadAsTooLarge) {
  TempFolder folder;
  const LoadedConfig at_limit = load_bytes(lines_of_size(config_read_limit));
  EXPECT_EQ(at_limit.failure.error, 0);
  EXPECT_EQ(at_limit.record.hours_between_calls, std::string(40, 'A'));
  write_file("CONFIG10.VZ", lines_of_size(config_read_limit + 1));
  setup_test::SetupRun run = setup_test::run_setup_with_keys("x0");
  EXPECT_EQ(run.status, game_files::error::file_too_large);
  EXPECT_TRUE(run.waits.empty());  // no title screen
  char report[48];
  std::snprintf(report, sizeof report, "Runtime error %03d at 0000:0000.", run.status);  // 027, or 223 on Windows
  EXPECT_EQ(setup_test::trimmed_row(run.last, 1), report);
  EXPECT_EQ(read_file("CONFIG10.VZ"), lines_of_size(config_read_limit + 1));
}

// A bad number line's reason names the setting as the sysop knows it.
TEST(ConfigFile, EachSettingIsNamedAsItsMenuShowsIt) {
  // The pieces go into one text with a line end after each, so that a name cannot be found across
  // two pieces.
  std::string menus;
  for (const menu_screens::Screen& s :
       {menu_screens::passwords_menu("", ""), menu_screens::paths_menu("", ""), menu_screens::modem_menu("", ""),
        menu_screens::misc_menu({})})
    for (const menu_screens::Row& row : s.rows)
      for (const menu_screens::Piece& piece : row.pieces) menus += piece.text + "\n";
  // The blanks around the name keep it from matching inside a longer word, so the menu has to show
  // it with a blank on both sides.
  for (const ConfigField& f : config_fields)
    EXPECT_NE(menus.find(" " + std::string(f.name) + " "), std::string::npos) << f.name;
}

// A number line that is no number ends the run with 106 at the title; the
// reason line quotes the word's first 20 characters.
TEST(ConfigFile, TheReasonQuotesTheStartOfAWordThatIsNoNumber) {
  TempFolder folder;
  struct ReasonCase {
    const char* what;
    std::string word;
    std::string quoted;
  };
  // Nineteen digits and an x, so the word starts like a number and is still none. With a y added
  // it has 21 characters, and the quote has to drop the y.
  const std::string twenty = "1234567890123456789x";
  const ReasonCase cases[] = {
      {"a short word", "45min", "45min"},
      {"twenty characters", twenty, twenty},
      {"twenty-one characters", twenty + "y", twenty},
      {"a word of 5,000 characters", twenty + std::string(4980, 'y'), twenty},
  };
  for (const ReasonCase& c : cases) {
    const std::string file = test_support::sample_config_file({{12, c.word}});
    write_file("CONFIG10.VZ", file);
    EXPECT_EQ(setup_test::run_setup_with_keys("x0").status, 106) << c.what;
    EXPECT_EQ(fake_terminal::error_output(),
              "CONFIG10.VZ line 13, Minutes/Time per call: \"" + c.quoted + "\" is not a whole number\n")
        << c.what;
    EXPECT_EQ(read_file("CONFIG10.VZ"), file) << c.what;
  }
}

TEST(ConfigFile, AMissingFileGivesTheMessageAndCreatesNothing) {
  TempFolder folder;
  setup_test::SetupRun run = setup_test::run_setup_with_keys("0");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.waits.empty());  // no title screen
  setup_test::expect_row(run.last, 1,
                         {{12, "CONFIG10.VZ not found in current directory.  Copy from original diskette."}});
  EXPECT_EQ(setup_test::trimmed_row(run.last, 2), "");
  EXPECT_EQ(run.last.cursor_y, 3);
  EXPECT_TRUE(test_support::entries_of(folder.folder.path).empty());
}

// Whatever the terminal showed before (the shell's last lines, say) is gone:
// the message stands alone at the top of a clear screen.
TEST(ConfigFile, TheMissingFileMessageIsAloneOnAClearedScreen) {
  TempFolder folder;
  setup_test::SetupRun run = setup_test::run_with_keys("0", [] {
    // Twenty-four lines and a prompt without a line end reach down to row 25. run_setup is called
    // in the same run, so it starts on this screen and not on a fresh one.
    for (int y = 1; y <= 24; ++y) console::write_line("C:\\GAMES\\SKARNVEL> dir /w   leftover text of the shell");
    console::write_text("C:\\GAMES\\SKARNVEL> setup");
    setup::run_setup();
  });
  EXPECT_EQ(run.status, 0);
  setup_test::expect_row(run.last, 1,
                         {{12, "CONFIG10.VZ not found in current directory.  Copy from original diskette."}});
  for (int y = 2; y <= 25; ++y) EXPECT_EQ(setup_test::trimmed_row(run.last, y), "") << "row " << y;
  EXPECT_EQ(run.last.cursor_y, 3);
}

TEST(ConfigFile, AFolderOfThatNameCountsAsMissing) {
  TempFolder folder;
  std::filesystem::create_directory("CONFIG10.VZ");
  EXPECT_EQ(setup_test::run_setup_with_keys("0").status, 0);
  EXPECT_TRUE(std::filesystem::is_directory("CONFIG10.VZ"));
}

TEST(ConfigFile, ALowerCaseNameIsUsedAndKeptOnSaving) {
  TempFolder folder;
  write_file("config10.vz", "7\r\n");
  setup_test::SetupRun run = setup_test::run_setup_with_keys("x0");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file("config10.vz"), "7\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n0\r\n");
  // The only file is the one under its own spelling (on a file system that
  // ignores case, exists("CONFIG10.VZ") would find it too).
  EXPECT_EQ(test_support::entries_of(folder.folder.path), std::vector<std::string>{"config10.vz"});
}

}  // namespace
}  // namespace setup

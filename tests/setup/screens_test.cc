#include "game_files/game_file.h"
#include "setup/screens.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/console.h"
#include "setup_run.h"
#include "tests/support/sample_config.h"

namespace setup {
namespace {

using namespace setup_test;

// Line 13 written with leading zeros; a save writes it plainly.
const std::string sample = test_support::sample_config_file({{12, "0045"}});
const std::string saved_sample = test_support::sample_config_file();

void expect_title_screen(const console::Screen& s) { expect_screen(s, menu_screens::title_screen()); }

void expect_main_menu(const console::Screen& s) {
  expect_screen(s, menu_screens::main_menu());
  // The colour in force for text still to be written, which the cells already drawn do not tell.
  EXPECT_EQ(s.colour, white);
}

void expect_completion_screen(const console::Screen& s) { expect_screen(s, menu_screens::completion_screen()); }

TEST(Screens, TitleMainMenuSaveAndCompletion) {
  TempFolder folder;
  write_file("CONFIG10.VZ", sample);
  SetupRun run = run_setup_with_keys("x0");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.waits.size(), 2u);
  expect_title_screen(run.waits[0]);
  expect_main_menu(run.waits[1]);
  expect_completion_screen(run.last);
  EXPECT_EQ(read_file("CONFIG10.VZ"), saved_sample);
}

TEST(Screens, KeysThatAreNoChoiceDrawTheMenuAgain) {
  TempFolder folder;
  write_file("CONFIG10.VZ", sample);
  // The t leaves the title; A, Enter, Esc, a blank and 5 are no choices, so each brings the menu
  // back, and 0 ends the run. Seven keys make seven waits, of which 1 to 6 are the main menu.
  SetupRun run = run_setup_with_keys(std::string("tA\r\x1b 5") + "0");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.waits.size(), 7u);
  for (std::size_t i = 1; i < run.waits.size(); ++i) expect_main_menu(run.waits[i]);
}

TEST(Screens, AKeyWithoutACharacterReachesTheMenuAsTwoKeys) {
  TempFolder folder;
  write_file("CONFIG10.VZ", sample);
  // The title takes the 0 of the first key; the menu gets its code 48, "0".
  SetupRun run = run_setup_with_keys(std::string("\0" "0", 2));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.waits.size(), 2u);
  expect_completion_screen(run.last);

  // At the menu, 0 draws the menu again and the code 49 opens choice "1".
  run = run_setup_with_keys(std::string("x\0" "1" "00", 5));
  EXPECT_EQ(run.status, 0);
  // Four keys but five waits, since NUL and 1 count as two: the title, the menu twice, the
  // passwords menu opened by the 1, and the menu again after the first 0.
  ASSERT_EQ(run.waits.size(), 5u);
  expect_main_menu(run.waits[1]);
  expect_main_menu(run.waits[2]);
  EXPECT_EQ(trimmed_row(run.waits[3], 1), "System Operator's Passwords");
  expect_main_menu(run.waits[4]);
}

TEST(Screens, EachChoiceOpensItsMenuAndComesBackToTheMainMenu) {
  TempFolder folder;
  write_file("CONFIG10.VZ", sample);
  SetupRun run = run_setup_with_keys("x10203040" "0");
  EXPECT_EQ(run.status, 0);
  const char* titles[] = {"System Operator's Passwords", "File/Message Paths", "Modem Handling", "Miscellaneous"};
  ASSERT_EQ(run.waits.size(), 10u);
  // After x the keys come in pairs, a choice and the 0 that leaves its menu. For i = 3 the main
  // menu is wait 7 and the Miscellaneous menu wait 8; wait 9 is the main menu that takes the last
  // 0.
  for (int i = 0; i < 4; ++i) {
    expect_main_menu(run.waits[1 + 2 * i]);
    EXPECT_EQ(trimmed_row(run.waits[2 + 2 * i], 1), titles[i]);
  }
  expect_main_menu(run.waits[9]);
  EXPECT_EQ(read_file("CONFIG10.VZ"), saved_sample);
}

TEST(Screens, BreakAndEndOfInputSaveNothing) {
  TempFolder folder;
  write_file("CONFIG10.VZ", sample);
  // Break at the main menu, then the keys running out at the main menu and at the title.
  for (const char* keys : {"x\x03", "x", ""}) {
    SetupRun run = run_setup_with_keys(keys);
    EXPECT_EQ(run.status, 255) << keys;
    EXPECT_EQ(read_file("CONFIG10.VZ"), sample) << keys;
  }
  SetupRun run = run_setup_with_keys("x\x03");
  EXPECT_EQ(trimmed_row(run.last, 10), "-/\\-: ^C");
  EXPECT_EQ(run.last.cursor_y, 11);
}

TEST(Screens, APendingLoadFailureEndsTheRunAtTheTitle) {
  TempFolder folder;
  const std::string bad = sample.substr(0, sample.find("0045")) + "45min\r\n10\r\n";
  write_file("CONFIG10.VZ", bad);
  SetupRun run = run_setup_with_keys("x0");
  EXPECT_EQ(run.status, 106);
  EXPECT_TRUE(run.waits.empty());
  expect_row(run.last, 9, {{light_red, "Runtime error 106 at 0000:0000."}}, 29);
  for (int y = 1; y <= 25; ++y)
    if (y != 9) {
      EXPECT_EQ(trimmed_row(run.last, y), "") << y;
    }
  EXPECT_EQ(read_file("CONFIG10.VZ"), bad);
}

// A file its owner may not write (the read-only attribute on Windows): the
// title says so before any change is typed, the main menu each time it is
// drawn, the settings menus not; the save is refused as ever.
TEST(Screens, TheTitleAndTheMainMenuWarnOfAReadOnlyFile) {
  TempFolder folder;
  write_file("CONFIG10.VZ", sample);
  namespace fs = std::filesystem;
  fs::permissions("CONFIG10.VZ", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  SetupRun run = run_setup_with_keys("x10" "0");
  // Given back before the first ASSERT, which can leave the test early: Windows refuses to delete
  // a file that is still read-only.
  fs::permissions("CONFIG10.VZ", fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(run.waits.size(), 4u);
  const char* warning = "CONFIG10.VZ is read-only: changes cannot be saved.";
  menu_screens::Screen want = menu_screens::title_screen();
  want.rows.push_back({14, {{light_red, warning}}, 21});
  expect_screen(run.waits[0], want);
  want = menu_screens::main_menu();
  want.rows.push_back({14, {{light_red, warning}}, 1});
  // Waits 1 and 3 are the main menu before and after the passwords menu, which is wait 2.
  for (std::size_t i : {1u, 3u}) {
    expect_screen(run.waits[i], want);
    EXPECT_EQ(run.waits[i].colour, white);
  }
  EXPECT_EQ(trimmed_row(run.waits[2], 1), "System Operator's Passwords");
  EXPECT_EQ(trimmed_row(run.waits[2], 14), "");
  EXPECT_EQ(run.status, game_files::error::access_denied);
  EXPECT_EQ(read_file("CONFIG10.VZ"), sample);
}

TEST(Screens, ColourNames) {
  using console::Colour;
  // In the order of the colour numbers, so that the index n is the number the screen should
  // report, from 0 for black to 15 for white.
  const Colour colours[] = {
      Colour::black,     Colour::blue,       Colour::green,       Colour::cyan,
      Colour::red,       Colour::magenta,    Colour::brown,       Colour::light_grey,
      Colour::dark_grey, Colour::light_blue, Colour::light_green, Colour::light_cyan,
      Colour::light_red, Colour::light_magenta, Colour::yellow,   Colour::white,
  };
  run_with_keys("", [&] {
    for (int n = 0; n < 16; ++n) {
      console::set_text_color(colours[n]);
      EXPECT_EQ(console::screen().colour, n);
    }
  });
}

}  // namespace
}  // namespace setup

// Runs the built bulletin program in a pseudo-terminal and checks the screen
// a sysop sees.
#include <gtest/gtest.h>

#include <string>

#include "demo/player_records.h"
#include "tests/support/test_files.h"
#include "tests/support/pty_session.h"

namespace {

using test_support::TempFolder;

pty_test::Options in_folder(const TempFolder& folder) {
  return {.program = BULLETIN_BINARY, .directory = folder.path};
}

TEST(BulletinTerminal, ShowsTheStagesAndTheCategoryNumbersOnACleanScreen) {
  TempFolder folder;
  // With no players listed, the file still holds 200 blank records, the count the program needs to
  // get past reading and go on to ranking and writing.
  test_support::write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes({}, 200));
  pty_test::Session s(in_folder(folder));
  const auto end = s.wait_exit();
  ASSERT_TRUE(end.has_value()) << s.screen_dump();
  EXPECT_FALSE(end->signalled);
  EXPECT_EQ(end->code, 0);
  // Compares the terminal settings after the exit with those from the start, so a run that left a
  // changed mode behind fails here.
  EXPECT_TRUE(pty_test::same_mode(*s.current_termios(), s.original_termios()));
  EXPECT_EQ(s.row_text(1), "Reading USERFILE.VZ");
  EXPECT_EQ(s.row_text(2), "Creating VZBG10.TXT");
  EXPECT_EQ(s.row_text(3), "1 2 3 4 5");
  for (int y = 4; y <= 25; ++y) EXPECT_EQ(s.row_text(y), "") << "row " << y;
  // value_or turns an absent file into a size of 0, which fails the comparison instead of reading
  // an empty optional.
  EXPECT_EQ(test_support::read_file(folder.file("VZBG10.TXT")).value_or("").size(), 1941u);
}

TEST(BulletinTerminal, ShowsTheMissingPlayerFileMessage) {
  TempFolder folder;
  pty_test::Session s(in_folder(folder));
  const auto end = s.wait_exit();
  ASSERT_TRUE(end.has_value()) << s.screen_dump();
  EXPECT_EQ(end->code, 0);
  EXPECT_EQ(s.row_text(1), "Reading USERFILE.VZ");
  EXPECT_EQ(s.row_text(2), "Can't find USERFILE.VZ!");
  EXPECT_EQ(s.row_text(3), "");
}

TEST(BulletinTerminal, ShowsTheRunTimeErrorUnderTheFirstLine) {
  TempFolder folder;
  // An empty file can still be opened, so the run gets past the missing-file message and fails at
  // the first record instead.
  test_support::write_file(folder.file("USERFILE.VZ"), "");
  pty_test::Session s(in_folder(folder));
  const auto end = s.wait_exit();
  ASSERT_TRUE(end.has_value()) << s.screen_dump();
  EXPECT_EQ(end->code, 100);
  EXPECT_EQ(s.row_text(1), "Reading USERFILE.VZ");
  EXPECT_EQ(s.row_text(2), "Runtime error 100 at 0000:0000.");
  EXPECT_EQ(s.row_text(3), "bulletin: USERFILE.VZ holds 0 of the 200 records it needs");
  EXPECT_EQ(s.row_text(4), "");
  // Three lines were written, each ended by a line break, so the cursor rests in column 1 of row
  // 4.
  EXPECT_EQ(s.cursor(), (pty_test::CursorPos{1, 4}));
}

}  // namespace

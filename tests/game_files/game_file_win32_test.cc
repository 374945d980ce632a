// The Windows game-file layer against the real file functions (run under
// wine on Linux): names, sharing with a running game, and replacing a file
// whole or not at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_files/error_numbers.h"
#include "game_files/game_file.h"
#include "tests/support/test_files.h"

namespace game_files {
namespace {

using test_support::entries_of;
using test_support::read_file;
using test_support::write_file;

// A fresh current folder for each test; read-only files in it are made
// writable again so that it can be removed.
class GameFileWin32 : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& name : entries_of(folder.folder.path))
      SetFileAttributesW(std::wstring(name.begin(), name.end()).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  test_support::CurrentTempFolder folder;
};

int replace(const std::string& path, const std::string& bytes) {
  Replacement r;
  int error = r.begin(path);
  if (error == 0) error = r.write(bytes);
  if (error == 0) error = r.commit();
  return error;
}

// Opens a file the way a program that shares nothing does (share mode 0).
HANDLE hold_without_sharing(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(GameFileWin32, TheLookupGivesTheSpellingOnDisk) {
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // none: the name itself
  write_file("Config10.vz", "x");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "Config10.vz");
  // A save under the name found keeps that spelling.
  EXPECT_EQ(replace(find_game_file("CONFIG10.VZ"), "new"), 0);
  EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"Config10.vz"});
  EXPECT_EQ(read_file("Config10.vz"), "new");
}

TEST_F(GameFileWin32, AFolderWithNonAsciiLettersWorks) {
  ASSERT_TRUE(CreateDirectoryW(L"Sp\u00eele \u00c5ngstr\u00f6m", nullptr));
  const std::string folder_name = "Sp\xc3\xaele \xc3\x85ngstr\xc3\xb6m";
  const std::string path = folder_name + "\\CONFIG10.VZ";
  EXPECT_EQ(replace(path, "first\r\n"), 0);
  EXPECT_EQ(replace(path, "second\r\n"), 0);
  InputFile in;
  ASSERT_EQ(in.open(path), 0);
  std::string got;
  for (int b = in.next_byte(); b >= 0; b = in.next_byte()) got += static_cast<char>(b);
  EXPECT_EQ(got, "second\r\n");
  EXPECT_EQ(in.close(), 0);
  ASSERT_TRUE(SetCurrentDirectoryW(L"Sp\u00eele \u00c5ngstr\u00f6m"));
  EXPECT_EQ(find_game_file("config10.vz"), "CONFIG10.VZ");
  EXPECT_EQ(entries_of("."), std::vector<std::string>{"CONFIG10.VZ"});  // no temporary file left
  ASSERT_TRUE(SetCurrentDirectoryW(L".."));
}

TEST_F(GameFileWin32, AReadOnlyFileIsAccessDeniedAndStaysWhole) {
  write_file("CONFIG10.VZ", "old\r\n");
  ASSERT_TRUE(SetFileAttributesW(L"CONFIG10.VZ", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(replace("CONFIG10.VZ", "new\r\n"), error::access_denied);
  EXPECT_EQ(error::access_denied, 5);
  EXPECT_EQ(read_file("CONFIG10.VZ"), "old\r\n");
  EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"CONFIG10.VZ"});
}

TEST_F(GameFileWin32, AFileHeldOpenWithoutSharingStaysWhole) {
  write_file("CONFIG10.VZ", "old\r\n");
  // Held before the save starts, and held only after it has started.
  for (bool from_the_start : {true, false}) {
    SCOPED_TRACE(from_the_start ? "held from the start" : "held after begin");
    Replacement r;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (from_the_start) held = hold_without_sharing(L"CONFIG10.VZ");
    int error = r.begin("CONFIG10.VZ");
    if (!from_the_start) {
      ASSERT_EQ(error, 0);
      held = hold_without_sharing(L"CONFIG10.VZ");
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      ASSERT_EQ(r.write("new\r\n"), 0);
      error = r.commit();
    }
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    EXPECT_EQ(read_file("CONFIG10.VZ"), "old\r\n");
    EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"CONFIG10.VZ"});
  }
}

TEST_F(GameFileWin32, ASaveNotCommittedLeavesTheOldFileAndNoTemporaryFile) {
  write_file("VZBG10.TXT", "old");
  {
    Replacement r;
    ASSERT_EQ(r.begin("VZBG10.TXT"), 0);
    ASSERT_EQ(r.write(std::string(10000, 'x')), 0);
    EXPECT_EQ(entries_of(folder.folder.path).size(), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(read_file("VZBG10.TXT"), "old");
  EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"VZBG10.TXT"});
}

TEST_F(GameFileWin32, ANewFileIsCreatedWhole) {
  std::string text(9000, 'b');
  EXPECT_EQ(replace("VZBG10.TXT", text), 0);
  EXPECT_EQ(read_file("VZBG10.TXT"), text);
  EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"VZBG10.TXT"});
}

TEST_F(GameFileWin32, APlayerFileThatTheGameHoldsOpenForWritingCanBeRead) {
  write_file("USERFILE.VZ", std::string(352, 'p') + "q");
  // The game keeps its file open for reading and writing, sharing both.
  HANDLE game = CreateFileW(L"USERFILE.VZ", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(game, INVALID_HANDLE_VALUE);
  InputFile in;
  ASSERT_EQ(in.open("USERFILE.VZ"), 0);
  unsigned char record[176];
  EXPECT_EQ(in.read_at(176, record, sizeof record), 0);
  EXPECT_EQ(record[0], 'p');
  EXPECT_EQ(in.read_at(352, record, sizeof record), error::short_read);
  EXPECT_EQ(in.read_at(1000000, record, sizeof record), error::short_read);
  EXPECT_EQ(in.close(), 0);
  // The game can still write while the file was open for reading.
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(game, "G", 1, &n, nullptr));
  CloseHandle(game);
}

TEST_F(GameFileWin32, WhatIsNoDiskFileCountsAsMissing) {
  InputFile in;
  EXPECT_EQ(in.open("NUL"), no_regular_file);  // a device
  EXPECT_EQ(in.open("USERFILE.VZ"), no_regular_file);  // nothing there
  ASSERT_TRUE(CreateDirectoryW(L"USERFILE.VZ", nullptr));
  EXPECT_EQ(in.open("USERFILE.VZ"), no_regular_file);  // a folder
  // A folder where the file to be replaced should be is left alone.
  EXPECT_EQ(replace("USERFILE.VZ", "x"), error::access_denied);
}

}  // namespace
}  // namespace game_files

// Runs the built bulletin program in temporary folders and checks the files
// it leaves and what it prints.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/player_records.h"
#include "tests/support/child_run.h"
#include "tests/support/test_files.h"

namespace {

using test_support::ChildOptions;
using test_support::ChildResult;
using test_support::TempFolder;
using TestPlayer = player_records::Player;

// The exact text expected on standard output, down to the blank that follows the 5. The names
// print in upper case even when the files on disk are lower case: the tests compare against this
// one string in both cases.
const std::string progress_output = "Reading USERFILE.VZ\nCreating VZBG10.TXT\n1 2 3 4 5 \n";
// The stage line is followed by the message and nothing else: a run that cannot open the player
// file does not get as far as the "Creating" line.
const std::string missing_output = "Reading USERFILE.VZ\nCan't find USERFILE.VZ!\n";
// Differs from everything the program writes, so finding these bytes after a run shows that the
// bulletin was not touched.
const std::string old_bulletin = "old bulletin\r\n";

// Standard output to a pipe; standard error stays the test's.
ChildResult run_in(const TempFolder& folder, ChildOptions options = {}) {
  // Set here for every run, whatever the caller passed, so that run.output holds standard output
  // alone and can be compared whole. The options are taken by value, so the caller's copy does not
  // change.
  options.error_to_output = false;
  return test_support::run_child(BULLETIN_BINARY, folder.path, options);
}

// Six players whose values sit on the edges of the ranking. Ann and Bob tie on level 12 and on 120
// hit points, Bob and J on 407 experience, Ann and J on 30 kills; the expected bulletin lists each
// pair in record order. Negative values rank below the empty slots, which count as 0, so Al's
// experience of -12 does not appear at all.
std::vector<TestPlayer> sample_players() {
  std::vector<TestPlayer> players(6);
  players[0] = {.record = 1, .name = "Ann", .experience = 915, .level = 12, .crystals_a = 100, .crystals_b = 50,
                .max_hit_points = 120, .kills = 30};
  // The two crystal fields are added for the ranking: 2000000000 + 2000000000 must show as
  // 4000000000, which does not fit in 32 bits.
  players[1] = {.record = 2, .name = "Bob", .experience = 407, .level = 12, .crystals_a = 2000000000,
                .crystals_b = 2000000000, .max_hit_points = 120, .kills = -1};
  players[2] = {.record = 3, .name = "J", .experience = 407, .level = 200, .max_hit_points = -1, .kills = 30};
  players[3] = {.record = 4, .name = "Al", .experience = -12, .level = 3, .crystals_a = -5, .max_hit_points = 45};
  // The name has 25 characters and is shown cut to 20. The crystals are twice the lowest 32-bit
  // value, -4294967296; a sum that wrapped in 32 bits would give 0 and could put this player among
  // the places.
  players[4] = {.record = 5, .name = "Abcdefghijklmnopqrstuvwxy", .experience = 2147483647, .level = 1,
                .crystals_a = -2147483647 - 1, .crystals_b = -2147483647 - 1, .max_hit_points = 32767, .kills = 5};
  // Last in the file but first in level and kills, so a ranking that merely kept file order would
  // be noticed. With 0 hit points he still stands ahead of the empty slots, in fifth place.
  players[5] = {.record = 6, .name = "Grimwald the Patient", .experience = -2147483647 - 1, .level = 255,
                .crystals_a = 7, .crystals_b = 8, .kills = 32767};
  return players;
}

// The sample players with records 0 and 200 holding players who would rank
// first everywhere if they were read.
std::string sample_file_with_outer_records() {
  // The outsiders are added to a copy of the same six players, so the expected bulletin stays
  // sample_bulletin. A file of 202 records has room for number 200 and one more after it.
  std::vector<TestPlayer> players = sample_players();
  for (const int record : {0, 200}) {
    players.push_back({.record = record, .name = "Outsider", .experience = 999999, .level = 250,
                       .crystals_a = 999999, .max_hit_points = 9999, .kills = 9999});
  }
  return player_records::player_file_bytes(players, 202);
}

// Four head lines, then five sections of 13 lines each: a blank line, the title, its underline and
// ten places, 69 lines in all. Places without a player of 0 or more show an empty name and 0. J's
// crystals of 0 come before the empty slots, while Al's -5 is missing from that section.
const std::string sample_bulletin = test_support::crlf_lines({
    "\f",
    " ",
    "  -:[ Vornaheim: Skarnvel ]:-",
    "      ~~~~~~~~~~~~~~~~~~~",
    " ",
    "Experience Points",
    "~~~~~~~~~~~~~~~~~",
    " 1) Abcdefghijklmnopqrst ..... 2147483647",
    " 2) Ann ...................... 915",
    " 3) Bob ...................... 407",
    " 4) J .......................  407",
    " 5)  .......................   0",
    " 6)  .......................   0",
    " 7)  .......................   0",
    " 8)  .......................   0",
    " 9)  .......................   0",
    "10)  .......................   0",
    " ",
    "Level",
    "~~~~~",
    " 1) Grimwald the Patient ..... 255",
    " 2) J .......................  200",
    " 3) Ann ...................... 12",
    " 4) Bob ...................... 12",
    " 5) Al ....................... 3",
    " 6) Abcdefghijklmnopqrst ..... 1",
    " 7)  .......................   0",
    " 8)  .......................   0",
    " 9)  .......................   0",
    "10)  .......................   0",
    " ",
    "Total Water Crystals",
    "~~~~~~~~~~~~~~~~~~~~",
    " 1) Bob ...................... 4000000000",
    " 2) Ann ...................... 150",
    " 3) Grimwald the Patient ..... 15",
    " 4) J .......................  0",
    " 5)  .......................   0",
    " 6)  .......................   0",
    " 7)  .......................   0",
    " 8)  .......................   0",
    " 9)  .......................   0",
    "10)  .......................   0",
    " ",
    "Maximum Hit Points",
    "~~~~~~~~~~~~~~~~~~",
    " 1) Abcdefghijklmnopqrst ..... 32767",
    " 2) Ann ...................... 120",
    " 3) Bob ...................... 120",
    " 4) Al ....................... 45",
    " 5) Grimwald the Patient ..... 0",
    " 6)  .......................   0",
    " 7)  .......................   0",
    " 8)  .......................   0",
    " 9)  .......................   0",
    "10)  .......................   0",
    " ",
    "Total Kills",
    "~~~~~~~~~~~",
    " 1) Grimwald the Patient ..... 32767",
    " 2) Ann ...................... 30",
    " 3) J .......................  30",
    " 4) Abcdefghijklmnopqrst ..... 5",
    " 5) Al ....................... 0",
    " 6)  .......................   0",
    " 7)  .......................   0",
    " 8)  .......................   0",
    " 9)  .......................   0",
    "10)  .......................   0",
});

// The mask drops the file type and keeps the set-id and sticky bits with the nine ordinary ones. A
// file that cannot be examined gives 0, which matches none of the expected modes, so a missing
// bulletin fails the comparison.
mode_t permission_bits(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The whole bulletin and the progress, from a player file under either
// case and from one the running account may only read; the bulletin keeps
// its name and nothing else is left.
TEST(BulletinProgram, WritesTheWholeBulletinAndShowsItsProgress) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::string player_file;
    std::string bulletin;  // its name, and the old one's when there is one
    bool old_bulletin;
    bool read_only;  // the player file read-only, the run as an ordinary user (root may write any file)
  };
  const Case cases[] = {
      {"upper case, no old bulletin", "USERFILE.VZ", "VZBG10.TXT", false, false},
      {"lower case, an old bulletin", "userfile.vz", "vzbg10.txt", true, false},
      {"a player file it may not write", "USERFILE.VZ", "VZBG10.TXT", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last row: the others have run by then.
    if (c.read_only && !test_support::hard_links_protected_here())
      GTEST_SKIP() << c.what << ": " << test_support::hard_links_protection_needed;
    TempFolder folder;
    // The ordinary user must be able to create files in the folder, so that only the player file
    // is closed to writing.
    if (c.read_only) fs::permissions(folder.path, fs::perms::all);
    test_support::write_file(folder.file(c.player_file), sample_file_with_outer_records());
    if (c.old_bulletin) test_support::write_file(folder.file(c.bulletin), old_bulletin);
    if (c.read_only)
      fs::permissions(folder.file(c.player_file), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The run changes to the ordinary user only for the read-only row; the other rows run as the
    // account running the tests.
    const ChildResult run = run_in(folder, {.as_nobody = c.read_only});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, progress_output);
    EXPECT_EQ(test_support::read_file(folder.file(c.bulletin)), sample_bulletin);
    // The full list of entries shows more than the bulletin being there: a leftover temporary
    // file, or a second bulletin under the other case, would make it differ.
    EXPECT_EQ(test_support::entries_of(folder.path), (std::vector<std::string>{c.player_file, c.bulletin}));
  }
}

// The counterpart of the test above: this file stops after record 199 and holds no outsiders, yet
// must give the same bulletin byte for byte. Together they show that records 0 and 200 have no
// influence on the places.
TEST(BulletinProgram, IgnoresRecordZeroAndRecordsFrom200On) {
  TempFolder folder;
  test_support::write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes(sample_players(), 200));
  ASSERT_EQ(run_in(folder).status, 0);
  EXPECT_EQ(test_support::read_file(folder.file("VZBG10.TXT")), sample_bulletin);
}

// A player file that cannot be opened is an ordinary outcome with exit status 0, unlike one that
// opens but is too short, which ends in error 100.
TEST(BulletinProgram, ReportsAPlayerFileItCannotOpenAndLeavesTheBulletin) {
  struct Case {
    const char* what;
    bool make_folder;
    bool old_bulletin_there;
  };
  const Case cases[] = {
      {"no player file", false, false},
      {"no player file, old bulletin", false, true},
      {"a folder named USERFILE.VZ", true, true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // A folder makes the name exist without being a readable file, so a mere check for existence
    // would not be enough to give the message.
    if (c.make_folder) std::filesystem::create_directory(folder.file("USERFILE.VZ"));
    if (c.old_bulletin_there) test_support::write_file(folder.file("VZBG10.TXT"), old_bulletin);
    const ChildResult run = run_in(folder);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.output, missing_output) << c.what;
    if (c.old_bulletin_there) {
      EXPECT_EQ(test_support::read_file(folder.file("VZBG10.TXT")), old_bulletin) << c.what;
    } else {
      // Without an old bulletin none may appear, not even an empty one.
      EXPECT_FALSE(std::filesystem::exists(folder.file("VZBG10.TXT"))) << c.what;
    }
  }
}

TEST(BulletinProgram, EndsWithError100WhenAPlayerRecordIsIncomplete) {
  const std::string full = player_records::player_file_bytes(sample_players(), 200);
  // 200 records of 176 bytes. The sizes below are derived from this, so a changed record length
  // must stop the test here.
  ASSERT_EQ(full.size(), 35200u);
  // There is no "Creating" line between the two: all the records are read before the bulletin is
  // begun. The pattern must match the whole output.
  const std::regex report("Reading USERFILE\\.VZ\nRuntime error 100 at 0000:0000\\.\n");
  // One byte short in the last record; an empty file; record 0 alone; and 35023 bytes, which is
  // 198 whole records and 175 bytes of the next. The third ends exactly between two records and is
  // still an error, since all 200 are needed.
  for (const std::size_t size : {std::size_t{35199}, std::size_t{0}, std::size_t{176}, std::size_t{35199 - 176}}) {
    for (const bool old_bulletin_there : {false, true}) {
      TempFolder folder;
      test_support::write_file(folder.file("USERFILE.VZ"), full.substr(0, size));
      if (old_bulletin_there) test_support::write_file(folder.file("VZBG10.TXT"), old_bulletin);
      const ChildResult run = run_in(folder);
      // The exit status is the number in the error message.
      EXPECT_EQ(run.status, 100) << size << " bytes";
      EXPECT_TRUE(std::regex_match(run.output, report)) << size << " bytes: " << run.output;
      const std::vector<std::string> expected_entries =
          old_bulletin_there ? std::vector<std::string>{"USERFILE.VZ", "VZBG10.TXT"}
                             : std::vector<std::string>{"USERFILE.VZ"};
      EXPECT_EQ(test_support::entries_of(folder.path), expected_entries) << size << " bytes";
      if (old_bulletin_there) {
        EXPECT_EQ(test_support::read_file(folder.file("VZBG10.TXT")), old_bulletin) << size << " bytes";
      }
    }
  }
}

TEST(BulletinProgram, KeepsTheOldBulletinWholeWhenTheNewOneCannotBeWritten) {
  TempFolder folder;
  test_support::write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes(sample_players(), 200));
  test_support::write_file(folder.file("VZBG10.TXT"), old_bulletin);
  // The new bulletin is over 2,000 bytes: the first write stops short at the
  // limit.
  const ChildResult run = run_in(folder, {.file_size_limit = 1000});
  // Error 101 comes after all five category numbers, so the progress is complete although the
  // bulletin is not.
  EXPECT_EQ(run.status, 101);
  const std::regex report(
      "Reading USERFILE\\.VZ\nCreating VZBG10\\.TXT\n1 2 3 4 5 \nRuntime error 101 at 0000:0000\\.\n");
  EXPECT_TRUE(std::regex_match(run.output, report)) << run.output;
  EXPECT_EQ(test_support::read_file(folder.file("VZBG10.TXT")), old_bulletin);
  // The part that was written must be gone as well: neither a short bulletin nor a temporary file
  // stays behind.
  EXPECT_EQ(test_support::entries_of(folder.path), (std::vector<std::string>{"USERFILE.VZ", "VZBG10.TXT"}));
}

TEST(BulletinProgram, LeavesNoTemporaryFileWhenTheProgressCannotBeShown) {
  struct Case {
    long limit;         // bytes the output file may take
    std::string shown;  // what reached it before the failed write
  };
  // The two stage lines take 20 bytes each with their line ends, 40 together. A limit of 41 leaves
  // room for "1" only, and 45 for the five bytes of "1 2 3".
  const Case cases[] = {
      {41, "Reading USERFILE.VZ\nCreating VZBG10.TXT\n1"},
      {45, "Reading USERFILE.VZ\nCreating VZBG10.TXT\n1 2 3"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // The output file goes into a folder of its own, so that the list of entries checked below
    // holds only what the program left.
    TempFolder elsewhere;
    test_support::write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes(sample_players(), 200));
    test_support::write_file(folder.file("VZBG10.TXT"), old_bulletin);
    // With standard output in a file, the size limit stops a progress write
    // while the new bulletin is being made.
    const std::string output = elsewhere.file("output");
    const ChildResult run = run_in(folder, {.output = test_support::Output::file, .output_path = output, .file_size_limit = c.limit});
    // The failed progress write ends the run with the system's own error number, not with the 101
    // of a bulletin that cannot be written.
    EXPECT_EQ(run.status, EFBIG) << c.limit;
    EXPECT_EQ(test_support::read_file(output), c.shown) << c.limit;
    EXPECT_EQ(test_support::read_file(folder.file("VZBG10.TXT")), old_bulletin) << c.limit;
    EXPECT_EQ(test_support::entries_of(folder.path), (std::vector<std::string>{"USERFILE.VZ", "VZBG10.TXT"}))
        << c.limit;
  }
}

TEST(BulletinProgram, ReportsABulletinItCannotCreateBeforeAnyCategory) {
  TempFolder folder;
  // The player file has to be in place before the folder loses its write permission.
  test_support::write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes(sample_players(), 200));
  // A folder that may be read but not written (root runs the program as
  // an ordinary user, since root may write anywhere).
  const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                         std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                         std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
  std::filesystem::permissions(folder.path, read_only);
  const ChildResult run = run_in(folder, {.as_nobody = true});
  // The system error is the exit status too; the message shows it with three digits, 013. No
  // category number comes before it, so the bulletin is created before the first category is
  // reported.
  EXPECT_EQ(run.status, EACCES);
  const std::regex report(
      "Reading USERFILE\\.VZ\nCreating VZBG10\\.TXT\nRuntime error 013 at 0000:0000\\.\n");
  EXPECT_TRUE(std::regex_match(run.output, report)) << run.output;
  EXPECT_EQ(test_support::entries_of(folder.path), (std::vector<std::string>{"USERFILE.VZ"}));
  // Gives the owner write permission again; without it an ordinary user could not remove the
  // player file from the folder when cleaning up.
  std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all);
}

TEST(BulletinProgram, KeepsTheBulletinsPermissionBitsOrGivesNewOnesLessTheUmask) {
  struct Case {
    const char* what;
    mode_t old_mode;  // 0: no old bulletin
    mode_t umask;
    mode_t expected;
  };
  // A new file starts from 0666 less the umask: 022 leaves 0644 and 002 leaves 0664. The last row
  // tells keeping from creating: under umask 022 a new file would get 0644, so 0666 can only come
  // from the old bulletin.
  const Case cases[] = {
      {"new bulletin, umask 022", 0, 022, 0644},
      {"new bulletin, umask 002", 0, 002, 0664},
      {"replaced bulletin keeps 0640", 0640, 022, 0640},
      {"replaced bulletin keeps 0666", 0666, 022, 0666},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    test_support::write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes({}, 200));
    if (c.old_mode != 0) {
      test_support::write_file(folder.file("VZBG10.TXT"), old_bulletin);
      // Set explicitly, because the mode a file gets on creation depends on the umask of the test
      // itself.
      ASSERT_EQ(chmod(folder.file("VZBG10.TXT").c_str(), c.old_mode), 0);
    }
    ASSERT_EQ(run_in(folder, {.umask = c.umask}).status, 0) << c.what;
    EXPECT_EQ(permission_bits(folder.file("VZBG10.TXT")), c.expected) << c.what;
    // The size of a bulletin with only empty places, which shows that the old one was really
    // replaced and did not just keep its mode. A file that cannot be read counts as 0 bytes and
    // fails.
    EXPECT_EQ(test_support::read_file(folder.file("VZBG10.TXT")).value_or("").size(), 1941u) << c.what;
  }
}

}  // namespace

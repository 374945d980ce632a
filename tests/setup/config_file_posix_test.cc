// The configuration file against the POSIX file system: permission bits and
// a file-size limit that makes the save fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "setup_run.h"
#include "tests/support/child_run.h"

namespace setup {
namespace {

using setup_test::read_file;
using setup_test::sample_file;
using setup_test::TempFolder;
using setup_test::write_file;

// The keys "x0" pass the title screen and then save and leave, so the file is written again with
// unchanged settings. The mask 07777 takes in the set-ID and sticky bits as well as read, write
// and execute.
TEST(ConfigFile, SavingKeepsThePermissionBits) {
  TempFolder folder;
  write_file("CONFIG10.VZ", sample_file);
  chmod("CONFIG10.VZ", 0640);
  EXPECT_EQ(setup_test::run_setup_with_keys("x0").status, 0);
  struct stat st;
  ASSERT_EQ(stat("CONFIG10.VZ", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ConfigFile, AFailedSaveLeavesTheOldFileAndReportsTheError) {
  TempFolder folder;
  const std::string old_bytes = sample_file + "\x1a";  // a save would drop the Ctrl-Z
  write_file("CONFIG10.VZ", old_bytes);
  // With limit 0 not one byte can be written; with 50 the start of the file fits and the rest does
  // not, as the sample is longer than that. Both rounds share the folder, so the second also
  // relies on the first having left the old file whole.
  for (long limit : {0L, 50L}) {
    const test_support::ChildResult run = test_support::run_in_child({.file_size_limit = limit}, [] {
      setup_test::SetupRun run = setup_test::run_setup_with_keys("x0");
      char report[40];
      std::snprintf(report, sizeof report, "Runtime error %03d at 0000:0000.", run.status);
      bool reported = setup_test::trimmed_row(run.last, 11) == report || setup_test::trimmed_row(run.last, 12) == report;
      // 200 is neither expected status, so a report missing from rows 11 and 12 fails the status
      // check below.
      return reported ? run.status : 200;
    });
    ASSERT_TRUE(run.exited) << test_support::describe(run);
    EXPECT_EQ(run.status, limit == 0 ? EFBIG : 101) << limit;
    EXPECT_EQ(read_file("CONFIG10.VZ"), old_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace setup

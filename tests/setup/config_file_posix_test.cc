// The configuration file against the POSIX file system: permission bits, a
// file-size limit that makes the save fail, and a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "setup_run.h"
#include "tests/support/child_run.h"
#include "tests/support/escaped.h"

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

// Fills the file system of the current folder up with FILLER.
void fill_the_disk() {
  const int fd = open("FILLER", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  close(fd);
}

// A tmpfs of 64 KiB over the current folder, in a mount namespace of this
// process's own, until the end of its life.
struct SmallDisk {
  std::string path = std::filesystem::current_path();
  bool made = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount("none", path.c_str(), "tmpfs", 0, "size=64k") == 0 && chdir(path.c_str()) == 0;
  ~SmallDisk() {
    if (!made) return;
    chdir("/");
    umount2(path.c_str(), MNT_DETACH);
    chdir(path.c_str());
  }
};

// A save on a full disk asks on row 25, in the colour of the run-time
// error, whether to try again: R and r save again, as often as asked, and
// once room is made the file is saved. Any other key, the end of the keys
// and the break key end the run as a full disk always has, the old file
// whole. The screens before the question are as ever.
TEST(ConfigFile, ASaveOnAFullDiskIsTriedAgainAsOftenAsAsked) {
  if (!test_support::own_mounts_possible()) GTEST_SKIP() << test_support::own_mounts_needed;
  TempFolder folder;
  SmallDisk disk;
  ASSERT_TRUE(disk.made) << std::strerror(errno);
  const std::string question = "The disk is full. R: try again, any other key: leave without saving";
  const std::string loaded = test_support::sample_config_file({{12, "0045"}});
  struct Case {
    const char* keys;
    int free_at;    // the question after which room is made; 0: never
    int questions;  // the questions asked
    int status;
  };
  const Case cases[] = {
      {"x0Rr", 2, 2, 0},
      {"x0q", 0, 1, 101},
      {"x0", 0, 1, 101},
      {"x0\x03", 0, 1, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_support::escaped(c.keys));
    write_file("CONFIG10.VZ", loaded);
    ASSERT_NO_FATAL_FAILURE(fill_the_disk());
    int questions = 0;
    setup_test::SetupRun run = setup_test::run_setup_with_keys(c.keys, [&](const console::Screen& s) {
      if (setup_test::trimmed_row(s, 25) == question && ++questions == c.free_at) std::remove("FILLER");
    });
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(questions, c.questions);
    ASSERT_GE(run.waits.size(), 2u + c.questions);
    setup_test::expect_screen(run.waits[1], menu_screens::main_menu());
    menu_screens::Screen asking = menu_screens::main_menu();
    asking.rows.push_back({25, {{setup_test::white, question}}, 1});
    for (int i = 0; i < c.questions; ++i) setup_test::expect_screen(run.waits[2 + i], asking, false);
    EXPECT_EQ(read_file("CONFIG10.VZ"), c.status == 0 ? test_support::sample_config_file() : loaded);
    if (c.status == 101) {
      // As without the question: the report under the menu, row 25 blank.
      menu_screens::Screen report = menu_screens::main_menu();
      report.rows.push_back({11, {{setup_test::white, "Runtime error 101 at 0000:0000."}}, 1});
      setup_test::expect_screen(run.last, report, false);
    }
    std::remove("FILLER");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace setup

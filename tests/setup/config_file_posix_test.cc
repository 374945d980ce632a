// The configuration file against the POSIX file system: permission bits and
// a file-size limit that makes the save fail.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "setup_run.h"

namespace setup {
namespace {

using setup_test::read_file;
using setup_test::sample_file;
using setup_test::TempFolder;
using setup_test::write_file;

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
  for (rlim_t limit : {rlim_t{0}, rlim_t{50}}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit rl{limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
      setup_test::SetupRun run = setup_test::run_setup_with_keys("x0");
      char report[40];
      std::snprintf(report, sizeof report, "Runtime error %03d at 0000:0000.", run.status);
      bool reported = setup_test::row_text(run.last, 11) == report || setup_test::row_text(run.last, 12) == report;
      _exit(reported ? run.status : 200);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), limit == 0 ? EFBIG : 101) << limit;
    EXPECT_EQ(read_file("CONFIG10.VZ"), old_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace setup

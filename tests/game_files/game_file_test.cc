#include "game_files/game_file.h"

#include "game_files/error_numbers.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace game_files {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder of its own as the current folder.
class GameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/game_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    old = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(folder);
  }
  fs::path folder;
  fs::path old;
};

void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int entries() { return static_cast<int>(std::distance(fs::directory_iterator("."), fs::directory_iterator())); }

int replace(const std::string& path, const std::string& bytes) {
  Replacement r;
  int error = r.begin(path);
  if (error == 0) error = r.write(bytes);
  if (error == 0) error = r.commit();
  return error;
}

TEST_F(GameFile, NamesAreFoundWithoutRegardToCaseWhenOneMatches) {
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // none: the name itself
  put("config10.vz", "x");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "config10.vz");
  put("Config10.Vz", "y");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // two: neither is chosen
  put("CONFIG10.VZ", "z");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // the exact name wins
}

TEST_F(GameFile, ReplacementKeepsThePermissionBitsAndLeavesNoTemporaryFile) {
  put("CONFIG10.VZ", "old");
  chmod("CONFIG10.VZ", 0600);
  EXPECT_EQ(replace("CONFIG10.VZ", "new\r\n"), 0);
  EXPECT_EQ(get("CONFIG10.VZ"), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat("CONFIG10.VZ", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(entries(), 1);
}

TEST_F(GameFile, ANewFileGetsTheUsualBitsLessTheUmask) {
  mode_t old_mask = umask(022);
  EXPECT_EQ(replace("VZBG10.TXT", "x"), 0);
  umask(old_mask);
  struct stat st;
  ASSERT_EQ(stat("VZBG10.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(GameFile, ASymbolicLinkStaysAndItsTargetIsReplaced) {
  fs::create_directory("real");
  put("real/CONFIG10.VZ", "old");
  fs::create_symlink("real/CONFIG10.VZ", "CONFIG10.VZ");
  EXPECT_EQ(replace("CONFIG10.VZ", "new"), 0);
  EXPECT_TRUE(fs::is_symlink("CONFIG10.VZ"));
  EXPECT_EQ(get("real/CONFIG10.VZ"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 1);
}

TEST_F(GameFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  const std::string old_bytes(3000, 'o');
  put("CONFIG10.VZ", old_bytes);
  for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{4096}}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit rl{limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
      _exit(replace("CONFIG10.VZ", std::string(9000, 'n')));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // A write that got some bytes through is a short write (101); one that got
    // none fails with the system's error number.
    EXPECT_EQ(WEXITSTATUS(status), limit == 0 ? EFBIG : error::short_write) << limit;
    EXPECT_EQ(get("CONFIG10.VZ"), old_bytes) << limit;
    EXPECT_EQ(entries(), 1) << limit;
  }
}

TEST_F(GameFile, AFolderThatCannotBeWrittenFailsAtTheStart) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  fs::create_directory("ro");
  put("ro/CONFIG10.VZ", "old");
  chmod("ro", 0555);
  EXPECT_EQ(replace("ro/CONFIG10.VZ", "new"), error::access_denied);
  chmod("ro", 0755);
  EXPECT_EQ(get("ro/CONFIG10.VZ"), "old");
}

TEST_F(GameFile, AReplacementNotCommittedLeavesTheOldFileAndNoTemporaryFile) {
  put("VZBG10.TXT", "old");
  {
    Replacement r;
    ASSERT_EQ(r.begin("VZBG10.TXT"), 0);
    EXPECT_EQ(r.write(std::string(10000, 'n')), 0);  // some of it already on the disk
    EXPECT_EQ(entries(), 2);
  }
  EXPECT_EQ(get("VZBG10.TXT"), "old");
  EXPECT_EQ(entries(), 1);
}

TEST_F(GameFile, RecordReadsAndOpening) {
  put("USERFILE.VZ", std::string(352, 'r'));
  unsigned char buffer[176];
  {
    InputFile f;
    ASSERT_EQ(f.open("USERFILE.VZ"), 0);
    EXPECT_EQ(f.read_at(176, buffer, 176), 0);
    EXPECT_EQ(f.read_at(177, buffer, 176), error::short_read);
    EXPECT_EQ(f.read_at(1ull << 40, buffer, 176), error::short_read);
    EXPECT_EQ(f.close(), 0);
  }
  chmod("USERFILE.VZ", 0444);  // readable but not writable is still read
  InputFile f;
  EXPECT_EQ(f.open("USERFILE.VZ"), 0);
  fs::create_directory("FOLDER");
  EXPECT_EQ(f.open("FOLDER"), no_regular_file);
  EXPECT_EQ(f.open("MISSING"), no_regular_file);
}

TEST_F(GameFile, SequentialReadingGoesAcrossTheBuffer) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i % 251);
  put("f", bytes);
  InputFile f;
  ASSERT_EQ(f.open("f"), 0);
  std::string got;
  for (int b = f.next_byte(); b >= 0; b = f.next_byte()) got += static_cast<char>(b);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(f.peek_byte(), -1);
  EXPECT_EQ(f.error(), 0);
}

// The new file gets the access asked for, or the old file's, but never a
// set-ID or sticky bit: a hard link to a set-user-ID program replaced by
// root must not give a new set-user-ID file.
TEST_F(GameFile, TheNewFileGetsTheKeptAccessWithoutSetIdBits) {
  struct Case {
    const char* what;
    mode_t old_mode;
    std::optional<mode_t> kept;
    mode_t expected;
  };
  const Case cases[] = {
      {"the old file's bits", 0640, std::nullopt, 0640},
      {"the kept bits, not the old file's", 0644, 0600, 0600},
      {"set-user-ID dropped", 04755, std::nullopt, 0755},
      {"set-group-ID and sticky dropped", 03775, std::nullopt, 0775},
      {"kept set-ID bits dropped too", 0644, 06755, 0755},
  };
  for (const Case& c : cases) {
    put("CONFIG10.VZ", "old");
    ASSERT_EQ(chmod("CONFIG10.VZ", c.old_mode), 0);
    FileAccess keep;
    if (c.kept) {
      InputFile f;
      ASSERT_EQ(f.open("CONFIG10.VZ"), 0);
      keep = f.access();
      keep.mode = *c.kept;
    }
    Replacement r;
    ASSERT_EQ(r.begin("CONFIG10.VZ", keep), 0) << c.what;
    ASSERT_EQ(r.write("new"), 0);
    ASSERT_EQ(r.commit(), 0);
    struct stat st;
    ASSERT_EQ(stat("CONFIG10.VZ", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.what;
    EXPECT_EQ(get("CONFIG10.VZ"), "new") << c.what;
  }
}

// A temporary file nobody holds open is a killed run's and goes; one whose
// lock is held belongs to a live run and stays, as do other names.
TEST_F(GameFile, StaleCopiesGoAndLiveOnesStay) {
  put("CONFIG10.VZ", "config");
  put(".CONFIG10.VZ.Stale1", "passwords");
  put(".CONFIG10.VZ.Live22", "passwords");
  put(".CONFIG10.VZ.short", "not ours");
  put(".VZBG10.TXT.Other1", "another file's");
  const int live = ::open(".CONFIG10.VZ.Live22", O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_FALSE(fs::exists(".CONFIG10.VZ.Stale1"));
  EXPECT_TRUE(fs::exists(".CONFIG10.VZ.Live22"));
  EXPECT_TRUE(fs::exists(".CONFIG10.VZ.short"));
  EXPECT_TRUE(fs::exists(".VZBG10.TXT.Other1"));
  // A replacement removes the stale copies of its file when it begins, and
  // its own temporary is live until it is in place.
  put(".CONFIG10.VZ.Stale2", "passwords");
  Replacement r;
  ASSERT_EQ(r.begin("CONFIG10.VZ"), 0);
  EXPECT_FALSE(fs::exists(".CONFIG10.VZ.Stale2"));
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_EQ(entries(), 5);
  ASSERT_EQ(r.commit(), 0);
  EXPECT_EQ(get("CONFIG10.VZ"), "");
  close(live);
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_EQ(entries(), 3);
}

int open_descriptors() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Every step gives back the descriptors it took, whether it succeeds or
// fails: a long-lived caller must not run out of them.
TEST_F(GameFile, NoStepLeavesADescriptorOpen) {
  put("USERFILE.VZ", std::string(352, 'r'));
  put("VZBG10.TXT", "old");
  fs::create_directory("store");
  put("store/CONFIG10.VZ", "config");
  ASSERT_EQ(symlink("store/CONFIG10.VZ", "CONFIG10.VZ"), 0);
  ASSERT_EQ(symlink("nowhere/x", "DANGLING"), 0);
  fs::create_directory("FOLDER");
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"reading a file", [] {
         InputFile f;
         ASSERT_EQ(f.open("USERFILE.VZ"), 0);
         EXPECT_EQ(f.close(), 0);
       }},
      {"reading through a link", [] {
         InputFile f;
         EXPECT_EQ(f.open("CONFIG10.VZ"), 0);
       }},
      {"no file to read", [] {
         InputFile f;
         EXPECT_EQ(f.open("FOLDER"), no_regular_file);
         EXPECT_EQ(f.open("DANGLING"), no_regular_file);
       }},
      {"a replacement put in place", [] { EXPECT_EQ(replace("VZBG10.TXT", "new"), 0); }},
      {"a replacement through a link", [] { EXPECT_EQ(replace("CONFIG10.VZ", "new"), 0); }},
      {"a replacement given up", [] {
         Replacement r;
         ASSERT_EQ(r.begin("VZBG10.TXT"), 0);
         EXPECT_EQ(r.write("half"), 0);
       }},
      {"a replacement refused", [] {
         Replacement r;
         EXPECT_EQ(r.begin("FOLDER"), error::access_denied);
         EXPECT_EQ(r.begin("DANGLING"), error::access_denied);
       }},
      {"stale copies removed", [] {
         put(".VZBG10.TXT.Stale1", "x");
         remove_stale_copies("VZBG10.TXT");
         EXPECT_FALSE(fs::exists(".VZBG10.TXT.Stale1"));
       }},
  };
  for (const Step& step : steps) {
    const int before = open_descriptors();
    step.run();
    EXPECT_EQ(open_descriptors(), before) << step.what;
  }
}

}  // namespace
}  // namespace game_files

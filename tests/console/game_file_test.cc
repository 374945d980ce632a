/*
 * Exercises the file layer against a real file system: finding a name whatever its case, replacing
 * a file through begin, write and commit, and reading blocks and single bytes. The fixture gives
 * each test an empty current folder, so relative names are enough and leftover temporary files can
 * be counted. The replacement tests go through one helper that runs the steps in order and
 * abandons the replacement on failure.
 */
#include "console/game_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace console {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder of its own as the current folder.
class GameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/game_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    old = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    // Leave the folder before removing it, or the process would stand in a deleted folder and the
    // next SetUp could not read its current path.
    fs::current_path(old);
    fs::remove_all(folder);
  }
  fs::path folder;
  fs::path old;
};

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// put returns. Binary mode leaves line ends as given.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int entries() { return static_cast<int>(std::distance(fs::directory_iterator("."), fs::directory_iterator())); }

// Returns 0 or the error of the first step that failed; later steps are then skipped. Abandoning
// also follows a failed begin.
int replace(const std::string& path, const std::string& bytes, mode_t mode = 0666) {
  Replacement r;
  int error = begin_replacement(r, path, mode);
  if (error == 0) error = replacement_write(r, bytes);
  if (error == 0) error = commit_replacement(r);
  if (error != 0) abandon_replacement(r);
  return error;
}

TEST_F(GameFile, NamesAreFoundWithoutRegardToCaseWhenOneMatches) {
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // none: the name itself
  put("config10.vz", "x");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "config10.vz");
  // This needs a file system that tells case apart, as the names must be separate files.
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
  // The helper asks for 0666, so 0600 here shows that the old file's bits win over the mode passed
  // in.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(entries(), 1);
}

TEST_F(GameFile, ANewFileGetsTheUsualBitsLessTheUmask) {
  mode_t old_mask = umask(022);
  EXPECT_EQ(replace("VZBG10.TXT", "x"), 0);
  // The umask belongs to the whole process, so it is put back before any check can leave the test.
  // 0666 less 022 gives 0644.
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
    // The size limit is set in a child because it would also bind the test program, and a lowered
    // hard limit cannot be raised again without privilege.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // By default SIGXFSZ kills the process; ignored, it lets the write fail with EFBIG instead.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit rl{limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
      // _exit skips the exit handlers and buffered output copied from the parent. Only the low 8
      // bits of the status get through, which is enough for both errors expected below.
      _exit(replace("CONFIG10.VZ", std::string(9000, 'n')));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // A write that got some bytes through is a short write (101); one that got
    // none fails with the system's error number.
    EXPECT_EQ(WEXITSTATUS(status), limit == 0 ? EFBIG : 101) << limit;
    EXPECT_EQ(get("CONFIG10.VZ"), old_bytes) << limit;
    EXPECT_EQ(entries(), 1) << limit;
  }
}

TEST_F(GameFile, AFolderThatCannotBeWrittenFailsAtTheStart) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  fs::create_directory("ro");
  put("ro/CONFIG10.VZ", "old");
  chmod("ro", 0555);
  EXPECT_EQ(replace("ro/CONFIG10.VZ", "new"), EACCES);
  // Write permission must come back, or TearDown could not delete the file inside.
  chmod("ro", 0755);
  EXPECT_EQ(get("ro/CONFIG10.VZ"), "old");
}

TEST_F(GameFile, RecordReadsAndOpening) {
  // Two records of 176 bytes. A read at 176 ends exactly at 352; one at 177 would need byte 353
  // and comes up short.
  put("USERFILE.VZ", std::string(352, 'r'));
  int fd = open_existing_file("USERFILE.VZ");
  ASSERT_GE(fd, 0);
  unsigned char buffer[176];
  EXPECT_EQ(read_block_at(fd, 176, buffer, 176), 0);
  EXPECT_EQ(read_block_at(fd, 177, buffer, 176), short_read_error);
  EXPECT_EQ(read_block_at(fd, 1ull << 40, buffer, 176), short_read_error);
  EXPECT_EQ(close_file(fd), 0);
  chmod("USERFILE.VZ", 0444);  // readable but not writable is still read
  fd = open_existing_file("USERFILE.VZ");
  EXPECT_GE(fd, 0);
  close_file(fd);
  fs::create_directory("FOLDER");
  EXPECT_EQ(open_existing_file("FOLDER"), -1);
  EXPECT_EQ(open_existing_file("MISSING"), -1);
}

TEST_F(GameFile, ByteReaderReadsAcrossItsBuffer) {
  std::string bytes;
  // A period of 251 fits no power of two, so a skipped or repeated block shifts the pattern: 4096
  // bytes would shift it by 80. Values from 128 up also show that next_byte does not return them
  // as negative, which would end the loop below.
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i % 251);
  put("f", bytes);
  ByteReader r;
  r.fd = open_existing_file("f");
  std::string got;
  for (int b = next_byte(r); b >= 0; b = next_byte(r)) got += static_cast<char>(b);
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(r.at_end);
  EXPECT_EQ(r.error, 0);
  close_file(r.fd);
}

}  // namespace
}  // namespace console

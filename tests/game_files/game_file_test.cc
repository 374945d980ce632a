#include "game_files/game_file.h"

#include "game_files/error_numbers.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/game_files/replace_whole.h"
#include "tests/support/accounts.h"
#include "tests/support/child_run.h"
#include "tests/support/test_files.h"

namespace game_files {
namespace {

namespace fs = std::filesystem;
using test_support::ChildResult;
using test_support::read_file;
using test_support::run_in_child;
using test_support::write_file;

// Each test works in a fresh folder of its own as the current folder.
class GameFile : public ::testing::Test {
 protected:
  test_support::CurrentTempFolder folder;
};

int entries() { return static_cast<int>(test_support::entries_of(".").size()); }

// Whether "/" is this system's root. qemu-user maps "/" into the emulated
// system's own folder (its -L prefix), where a walk from "/" cannot reach
// this folder; the real root is found by going up from here. Both are
// opened as the file layer opens them, since qemu maps some calls and not
// others.
bool root_is_this_systems() {
  const fs::path here = fs::current_path();
  const fs::path below_root = here.relative_path();
  std::string up = here.string();
  for (auto part = below_root.begin(); part != below_root.end(); ++part) up += "/..";
  const auto identity = [](const char* path, struct stat& st) {
    const int fd = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && fstat(fd, &st) == 0;
    if (fd >= 0) close(fd);
    return ok;
  };
  struct stat root{}, found{};
  return identity("/", root) && identity(up.c_str(), found) && root.st_dev == found.st_dev &&
         root.st_ino == found.st_ino;
}

TEST_F(GameFile, NamesAreFoundWithoutRegardToCaseWhenOneMatches) {
  write_file("config10.v~", "w");  // as long, but a character beyond z
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // none: the name itself
  write_file("config10.vz", "x");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "config10.vz");
  write_file("Config10.Vz", "y");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // two: neither is chosen
  write_file("CONFIG10.VZ", "z");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // the exact name wins
}

TEST_F(GameFile, ReplacementKeepsThePermissionBitsAndLeavesNoTemporaryFile) {
  write_file("CONFIG10.VZ", "old");
  chmod("CONFIG10.VZ", 0600);
  EXPECT_EQ(replace("CONFIG10.VZ", "new\r\n"), 0);
  EXPECT_EQ(read_file("CONFIG10.VZ"), "new\r\n");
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
  write_file("real/CONFIG10.VZ", "old");
  fs::create_symlink("real/CONFIG10.VZ", "CONFIG10.VZ");
  EXPECT_EQ(replace("CONFIG10.VZ", "new"), 0);
  EXPECT_TRUE(fs::is_symlink("CONFIG10.VZ"));
  EXPECT_EQ(read_file("real/CONFIG10.VZ"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 1);
}

// A chain of links from first to store/CONFIG10.VZ: first, chain/2,
// chain/3 ... chain/N, each leading to the next; absolute targets or ones
// relative to the link's folder.
void make_link_chain(int links, bool absolute, const std::string& first = "CONFIG10.VZ") {
  fs::create_directories("chain");
  const auto name = [&](int i) { return i == 1 ? first : "chain/" + std::to_string(i); };
  for (int i = 1; i <= links; ++i) {
    const std::string next = i == links ? "store/CONFIG10.VZ" : name(i + 1);
    const std::string target =
        absolute ? fs::absolute(next).string() : (i == 1 ? next : fs::path(next).lexically_relative("chain").string());
    ASSERT_EQ(symlink(target.c_str(), name(i).c_str()), 0) << name(i);
  }
}

// A path is followed through as many links as the system follows in one
// path (40), and one more is a loop (ELOOP), to read and to replace.
TEST_F(GameFile, AChainOfLinksIsFollowedUpToTheSystemsLimit) {
  const struct {
    int links;
    int error;
  } chains[] = {{40, 0}, {41, ELOOP}};
  for (const auto& chain : chains) {
    test_support::CurrentTempFolder here;
    fs::create_directory("store");
    write_file("store/CONFIG10.VZ", "old");
    ASSERT_NO_FATAL_FAILURE(make_link_chain(chain.links, false));
    InputFile f;
    EXPECT_EQ(f.open("CONFIG10.VZ"), chain.error) << chain.links << " links";
    EXPECT_EQ(replace("CONFIG10.VZ", "new"), chain.error) << chain.links << " links";
    EXPECT_EQ(read_file("store/CONFIG10.VZ"), std::string(chain.error == 0 ? "new" : "old")) << chain.links << " links";
    EXPECT_TRUE(fs::is_symlink("CONFIG10.VZ"));
  }
}

TEST_F(GameFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  const std::string old_bytes(3000, 'o');
  write_file("CONFIG10.VZ", old_bytes);
  for (long limit : {0L, 100L, 4096L}) {
    const ChildResult run =
        run_in_child({.file_size_limit = limit}, [] { return replace("CONFIG10.VZ", std::string(9000, 'n')); });
    ASSERT_TRUE(run.exited) << test_support::describe(run);
    // A write that got some bytes through is a short write (101); one that got
    // none fails with the system's error number.
    EXPECT_EQ(run.status, limit == 0 ? EFBIG : error::short_write) << limit;
    EXPECT_EQ(read_file("CONFIG10.VZ"), old_bytes) << limit;
    EXPECT_EQ(entries(), 1) << limit;
  }
}

// Root may write anywhere, so as root the replacement runs as an ordinary
// account that owns the folder and the file: only the folder's bits refuse.
TEST_F(GameFile, AFolderThatCannotBeWrittenFailsAtTheStart) {
  fs::create_directory("ro");
  write_file("ro/CONFIG10.VZ", "old");
  ASSERT_EQ(chmod("ro", 0555), 0);
  const auto replace_in_ro = [] { return replace("ro/CONFIG10.VZ", "new"); };
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(".", 0755), 0);
    for (const char* path : {"ro", "ro/CONFIG10.VZ"})
      ASSERT_EQ(chown(path, test_support::mallory.uid, test_support::mallory.gid), 0) << path;
    const ChildResult run = run_in_child({.account = test_support::mallory}, replace_in_ro);
    ASSERT_TRUE(run.exited) << test_support::describe(run);
    EXPECT_EQ(run.status, error::access_denied);
  } else {
    EXPECT_EQ(replace_in_ro(), error::access_denied);
  }
  ASSERT_EQ(chmod("ro", 0755), 0);
  EXPECT_EQ(read_file("ro/CONFIG10.VZ"), "old");
  EXPECT_EQ(test_support::entries_of("ro"), std::vector<std::string>{"CONFIG10.VZ"});
}

TEST_F(GameFile, AReplacementNotCommittedLeavesTheOldFileAndNoTemporaryFile) {
  write_file("VZBG10.TXT", "old");
  {
    Replacement r;
    ASSERT_EQ(r.begin("VZBG10.TXT"), 0);
    EXPECT_EQ(r.write(std::string(10000, 'n')), 0);  // some of it already on the disk
    EXPECT_EQ(entries(), 2);
  }
  EXPECT_EQ(read_file("VZBG10.TXT"), "old");
  EXPECT_EQ(entries(), 1);
}

TEST_F(GameFile, RecordReadsAndOpening) {
  write_file("USERFILE.VZ", std::string(352, 'r'));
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
  // A path through folders, from here or from the root.
  write_file("FOLDER/PLAYERS.VZ", "p");
  std::vector<std::string> paths = {"FOLDER/PLAYERS.VZ", "./FOLDER//PLAYERS.VZ"};
  if (root_is_this_systems()) paths.push_back(fs::absolute("FOLDER/PLAYERS.VZ").string());
  for (const std::string& path : paths) {
    InputFile in;
    ASSERT_EQ(in.open(path), 0) << path;
    EXPECT_EQ(in.next_byte(), 'p') << path;
    EXPECT_EQ(in.close(), 0);
  }
  EXPECT_EQ(f.open(fs::absolute("FOLDER/MISSING").string()), no_regular_file);
}

TEST_F(GameFile, SequentialReadingGoesAcrossTheBuffer) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i % 251);
  write_file("f", bytes);
  InputFile f;
  ASSERT_EQ(f.open("f"), 0);
  std::string got;
  for (int b = f.next_byte(); b >= 0; b = f.next_byte()) got += static_cast<char>(b);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(f.peek_byte(), -1);
  EXPECT_EQ(f.error(), 0);
}

// The new file gets the file's own access as it is at the replacement, or
// the access loaded when nothing stands at the name, but never a set-ID or
// sticky bit: a hard link to a set-user-ID program replaced by root must not
// give a new set-user-ID file. Another file at the name than the one loaded
// is not replaced.
TEST_F(GameFile, TheNewFileGetsTheAccessOfTheLoadedFileAsItIsNowWithoutSetIdBits) {
  struct Case {
    const char* what;
    mode_t old_mode;
    std::optional<mode_t> loaded;  // the bits of the access loaded, when one is
    std::optional<mode_t> now;     // the file's bits changed after the load; or
    bool gone = false;             // the file removed after the load; or
    bool other = false;            // another file put at its name after the load
    mode_t expected = 0;
  };
  const Case cases[] = {
      {"the old file's bits", 0640, std::nullopt, std::nullopt, false, false, 0640},
      {"the bits of now, not those loaded", 0644, 0644, 0600, false, false, 0600},
      {"the loaded bits where the file is gone", 0644, 0600, std::nullopt, true, false, 0600},
      {"set-user-ID dropped", 04755, std::nullopt, std::nullopt, false, false, 0755},
      {"set-group-ID and sticky dropped", 03775, 03775, std::nullopt, false, false, 0775},
      {"loaded set-ID bits dropped too", 0644, 06755, std::nullopt, true, false, 0755},
      {"another file at the name: refused", 0644, 0644, std::nullopt, false, true, 0644},
  };
  for (const Case& c : cases) {
    write_file("CONFIG10.VZ", "old");
    ASSERT_EQ(chmod("CONFIG10.VZ", c.old_mode), 0);
    FileAccess loaded;
    if (c.loaded) {
      InputFile f;
      ASSERT_EQ(f.open("CONFIG10.VZ"), 0);
      loaded = f.access();
      loaded.mode = *c.loaded;
    }
    if (c.now) {
      ASSERT_EQ(chmod("CONFIG10.VZ", *c.now), 0);
    }
    if (c.gone) {
      ASSERT_EQ(unlink("CONFIG10.VZ"), 0);
    }
    if (c.other) {  // made before the old one goes, so that it cannot get the old one's inode
      write_file("CONFIG10.VZ.new", "another");
      ASSERT_EQ(chmod("CONFIG10.VZ.new", c.old_mode), 0);
      ASSERT_EQ(rename("CONFIG10.VZ.new", "CONFIG10.VZ"), 0);
    }
    Replacement r;
    const int begun = r.begin("CONFIG10.VZ", loaded);
    if (c.other) {
      EXPECT_EQ(begun, error::access_denied) << c.what;
      EXPECT_EQ(r.failure().cause, Cause::not_the_loaded_file) << c.what;
      EXPECT_EQ(read_file("CONFIG10.VZ"), "another") << c.what;
    } else {
      ASSERT_EQ(begun, 0) << c.what;
      ASSERT_EQ(r.write("new"), 0);
      ASSERT_EQ(r.commit(), 0);
      EXPECT_EQ(read_file("CONFIG10.VZ"), "new") << c.what;
    }
    struct stat st;
    ASSERT_EQ(stat("CONFIG10.VZ", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.what;
  }
  EXPECT_EQ(entries(), 1);
}

// A temporary file nobody holds open is a killed run's and goes; one whose
// lock is held belongs to a live run and stays, as do other names: the
// sysop's own files and those of the form an older version used.
TEST_F(GameFile, StaleCopiesGoAndLiveOnesStay) {
  write_file("CONFIG10.VZ", "config");
  write_file(".CONFIG10.VZ.vztmp-Stale1abcd", "passwords");
  write_file(".CONFIG10.VZ.vztmp-Live22abcd", "passwords");
  const char* const kept[] = {
      ".CONFIG10.VZ.backup",              // the sysop's
      ".CONFIG10.VZ.OLD001",              // an older version's form
      ".CONFIG10.VZ.vztmp-short",         // too short
      ".CONFIG10.VZ.vztmp-old-v1abcd",    // a character no temporary has
      ".config10.vz.vztmp-Stale3abcd",    // another name here, where case counts
      "_CONFIG10.VZ.vztmp-Stale4abcd",    // another first character
      ".VZBG10.TXT.vztmp-Other1abcd",     // another file's
  };
  for (const char* name : kept) write_file(name, "not ours");
  fs::create_directory(".CONFIG10.VZ.vztmp-Folder1abc");  // named like one, but no file
  const int live = ::open(".CONFIG10.VZ.vztmp-Live22abcd", O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_FALSE(fs::exists(".CONFIG10.VZ.vztmp-Stale1abcd"));
  EXPECT_TRUE(fs::exists(".CONFIG10.VZ.vztmp-Live22abcd"));
  EXPECT_TRUE(fs::is_directory(".CONFIG10.VZ.vztmp-Folder1abc"));
  for (const char* name : kept) EXPECT_EQ(read_file(name), "not ours") << name;
  // A replacement removes the stale copies of its file when it begins, and
  // its own temporary is live until it is in place.
  write_file(".CONFIG10.VZ.vztmp-Stale2abcd", "passwords");
  Replacement r;
  ASSERT_EQ(r.begin("CONFIG10.VZ"), 0);
  EXPECT_FALSE(fs::exists(".CONFIG10.VZ.vztmp-Stale2abcd"));
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_EQ(entries(), 11);
  ASSERT_EQ(r.commit(), 0);
  EXPECT_EQ(read_file("CONFIG10.VZ"), "");
  close(live);
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_EQ(entries(), 9);
}

// A symbolic link with a second name may have been given it by anyone who
// may write the folder, whoever made the link: it is not followed, at the
// name or on the way, to read or to replace.
TEST_F(GameFile, ASymbolicLinkWithOtherNamesIsNotFollowed) {
  fs::create_directory("store");
  write_file("store/CONFIG10.VZ", "old");
  const std::pair<const char*, const char*> paths[] = {{"CONFIG10.VZ", "store/CONFIG10.VZ"}, {"via/CONFIG10.VZ", "store"}};
  for (const auto& [path, target] : paths) {
    const std::string link = fs::path(path).begin()->string();
    ASSERT_EQ(symlink(target, link.c_str()), 0) << link;
    ASSERT_EQ(linkat(AT_FDCWD, link.c_str(), AT_FDCWD, "second.lnk", 0), 0) << link;
    InputFile f;
    EXPECT_EQ(f.open(path), error::access_denied) << path;
    EXPECT_EQ(f.failure().cause, Cause::link_with_other_names) << path;
    Replacement r;
    EXPECT_EQ(r.begin(path), error::access_denied) << path;
    EXPECT_EQ(r.failure().cause, Cause::link_with_other_names) << path;
    ASSERT_EQ(unlink("second.lnk"), 0);
    EXPECT_EQ(f.open(path), 0) << path << ": a link with one name is followed";
    ASSERT_EQ(unlink(link.c_str()), 0);
  }
  EXPECT_EQ(read_file("store/CONFIG10.VZ"), "old");
}

// A file read or replaced in hall/, with one name or a second in store/:
// refused whatever its link count where others may have given it its name
// and the system, as its own /proc tells, does not stop such links. A
// setting of another file system, a FIFO there or none at all counts as no.
TEST_F(GameFile, AFileIsUsedInAFolderOthersMayChangeOnlyWhereTheSystemProtectsHardLinks) {
  if (!test_support::own_mounts_possible()) GTEST_SKIP() << test_support::own_mounts_needed;
  using Setting = test_support::HardLinkSetting;
  struct Case {
    const char* what;
    uid_t hall_owner;
    mode_t hall_mode;
    Setting setting;
    bool second_name;
    bool refused;
    const char* forged = "1\n";
  };
  const uid_t other = test_support::mallory.uid;
  const Case cases[] = {
      {"one name, in a folder anyone may write", 0, 0777, Setting::proc_0, false, true},
      {"one name, in a folder only the running user may write", 0, 0755, Setting::proc_0, false, false},
      {"a second name, in a folder only the running user may write", 0, 0755, Setting::proc_0, true, false},
      {"a folder the group may write", 0, 0775, Setting::proc_0, false, true},
      {"a folder others may write", 0, 0757, Setting::proc_0, true, true},
      {"a sticky folder anyone may write", 0, 01777, Setting::proc_0, false, true},
      {"another account's folder", other, 0755, Setting::proc_0, false, true},
      {"links stopped by the system", 0, 0777, Setting::proc_1, true, false},
      {"a setting not known", 0, 0777, Setting::proc_2, false, true},
      {"a forged setting reading 1", 0, 0777, Setting::forged, true, true},
      {"a forged setting without its line end", 0, 0777, Setting::forged, false, true, "1"},
      {"a FIFO at the setting", 0, 0777, Setting::fifo, false, true},
      {"no setting to read", 0, 0777, Setting::none, false, true},
  };
  fs::create_directory("store");
  fs::create_directory("aside");
  for (const Case& c : cases) {
    const std::vector<test_support::Mount> mounts = test_support::hard_link_setting(c.setting, "aside", c.forged);
    if (mounts.empty()) {
      ADD_FAILURE() << c.what << ": " << test_support::no_proc_file_of_that_value;
      continue;
    }
    fs::create_directory("hall");
    for (const char* name : {"USERFILE.VZ", "VZBG10.TXT"}) {
      write_file(std::string("store/") + name, "old");
      if (c.second_name) ASSERT_EQ(link((std::string("store/") + name).c_str(), (std::string("hall/") + name).c_str()), 0);
      else write_file(std::string("hall/") + name, "old");
    }
    ASSERT_EQ(chown("hall", c.hall_owner, 0), 0);
    ASSERT_EQ(chmod("hall", c.hall_mode), 0);
    // Bit 1: the read refused for the setting, 2: the replacement; 4:
    // either ended in another way. A wait at the setting ends in SIGALRM.
    const ChildResult run = run_in_child({.mounts = mounts}, [] {
      alarm(5);
      int found = 0;
      InputFile f;
      const int read = f.open("hall/USERFILE.VZ");
      if (read == error::access_denied && f.failure().cause == Cause::hard_links_unprotected) found |= 1;
      else if (read != 0) found |= 4;
      Replacement r;
      const int replaced = r.begin("hall/VZBG10.TXT");
      if (replaced == error::access_denied && r.failure().cause == Cause::hard_links_unprotected) found |= 2;
      else if (replaced != 0) found |= 4;
      return found;
    });
    ASSERT_TRUE(run.exited) << c.what << ": " << test_support::describe(run);
    EXPECT_EQ(run.status, c.refused ? 3 : 0) << c.what;
    fs::remove_all("hall");
  }
}

// Where /proc/self/fd is missing the files are opened by their name, and
// still nothing but a regular file.
TEST_F(GameFile, WithoutProcFilesAreOpenedByTheirName) {
  if (!test_support::own_mounts_possible()) GTEST_SKIP() << test_support::own_mounts_needed;
  write_file("USERFILE.VZ", "players");
  write_file("VZBG10.TXT", "old");
  ASSERT_EQ(mkfifo("FIFO", 0644), 0);
  // Bit 1: the file not read, 2: not replaced, 4: the FIFO not refused.
  const ChildResult run = run_in_child({.mounts = {{"none", "/proc/self/fd", "tmpfs"}}}, [] {
    int failed = 0;
    InputFile f;
    if (f.open("USERFILE.VZ") != 0 || f.next_byte() != 'p') failed |= 1;
    if (replace("VZBG10.TXT", "new") != 0) failed |= 2;
    Replacement r;
    if (f.open("FIFO") != no_regular_file || r.begin("FIFO") != error::access_denied) failed |= 4;
    return failed;
  });
  ASSERT_TRUE(run.exited) << test_support::describe(run);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file("VZBG10.TXT"), "new");
}

// A child that swaps (RENAME_EXCHANGE) the name with each of the others and
// back, in turn, over and over, until it is killed.
pid_t start_swapping(const char* name, const std::vector<const char*>& others) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (;;) {
    for (const char* other : others) {
      renameat2(AT_FDCWD, name, AT_FDCWD, other, RENAME_EXCHANGE);
      renameat2(AT_FDCWD, name, AT_FDCWD, other, RENAME_EXCHANGE);
    }
  }
}

// The name swapped for a FIFO, or for a link to another file, while the
// file is looked at and opened: whatever stands there at any moment,
// neither the FIFO nor the file behind the link is ever opened.
TEST_F(GameFile, NothingSwappedInAtTheNameIsEverOpened) {
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  ASSERT_EQ(chmod(".", 0777), 0);  // others may write here: links here are not followed
  write_file("USERFILE.VZ", "players");
  write_file("VZBG10.TXT", "old");
  write_file("other", "another file");
  ASSERT_EQ(symlink("other", "link"), 0);
  for (const char* fifo : {"fifo.in", "fifo.out"}) {
    ASSERT_EQ(mkfifo(fifo, 0644), 0);
    ASSERT_EQ(link(fifo, (std::string(fifo) + ".keep").c_str()), 0);  // a name the swaps leave alone
  }
  // With a reader on it, an open of the FIFO for writing would succeed.
  const int reader = ::open("fifo.out.keep", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  const char* const never[] = {"fifo.in.keep", "fifo.out.keep", "other"};
  for (const char* name : never) ASSERT_GE(inotify_add_watch(watch, name, IN_OPEN | IN_DONT_FOLLOW), 0) << name;
  const auto opens = [watch] {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
        if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ++count;
    return count;
  };

  std::vector<pid_t> racers;
  for (const pid_t racer : {start_swapping("USERFILE.VZ", {"fifo.in", "link"}), start_swapping("VZBG10.TXT", {"fifo.out"})}) {
    ASSERT_GT(racer, 0);
    racers.push_back(racer);
  }
  int tries = 0, read = 0, begun = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (; tries < 5000 && std::chrono::steady_clock::now() < until; ++tries) {
    InputFile f;
    if (f.open("USERFILE.VZ") == 0) ++read;
    Replacement r;  // given up: the bulletin stays where it is
    if (r.begin("VZBG10.TXT") == 0) ++begun;
  }
  for (pid_t racer : racers) {
    kill(racer, SIGKILL);
    waitpid(racer, nullptr, 0);
  }
  std::printf("%d tries: %d read, %d replacements begun\n", tries, read, begun);
  EXPECT_EQ(opens(), 0) << "a FIFO or the file behind the link was opened";
  EXPECT_GT(read, 0);
  EXPECT_GT(begun, 0);

  // The watch sees an open when there is one.
  for (const char* name : never) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  EXPECT_EQ(opens(), 3) << "the watch missed an open";
  close(watch);
  close(reader);
}

int open_descriptors() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Every step gives back the descriptors it took, whether it succeeds or
// fails: a long-lived caller must not run out of them.
TEST_F(GameFile, NoStepLeavesADescriptorOpen) {
  write_file("USERFILE.VZ", std::string(352, 'r'));
  write_file("VZBG10.TXT", "old");
  fs::create_directory("store");
  write_file("store/CONFIG10.VZ", "config");
  ASSERT_EQ(symlink("store/CONFIG10.VZ", "CONFIG10.VZ"), 0);
  ASSERT_EQ(symlink("nowhere/x", "DANGLING"), 0);
  fs::create_directory("FOLDER");
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  std::vector<Step> steps = {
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
         write_file(".VZBG10.TXT.vztmp-Stale1abcd", "x");
         remove_stale_copies("VZBG10.TXT");
         EXPECT_FALSE(fs::exists(".VZBG10.TXT.vztmp-Stale1abcd"));
       }},
  };
  // Each absolute link starts the walk again at the root.
  if (root_is_this_systems()) {
    ASSERT_NO_FATAL_FAILURE(make_link_chain(40, true, "FAR.VZ"));
    steps.push_back({"reading and replacing through a chain of absolute links", [] {
                       InputFile f;
                       EXPECT_EQ(f.open("FAR.VZ"), 0);
                       EXPECT_EQ(replace("FAR.VZ", "new"), 0);
                     }});
  }
  for (const Step& step : steps) {
    const int before = open_descriptors();
    step.run();
    EXPECT_EQ(open_descriptors(), before) << step.what;
  }
}

}  // namespace
}  // namespace game_files

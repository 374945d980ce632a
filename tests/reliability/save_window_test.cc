// The moments of a save: a second account watches the game folder, opens
// every new file there the moment it appears (trying again until it is gone),
// keeps the descriptors and reads them once the saves are done. At no moment
// may a temporary let it in where CONFIG10.VZ does not, or it reads the
// passwords. Rows: a folder default ACL that names the reader, an ACL that
// shuts out the file's group, a private file, and the sysop's own saves;
// many saves through the file layer, and some through setup itself.
//
// The reader runs in a forked child that has dropped to its account, so the
// kernel checks that account's permissions. Run as root; skipped otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "folder_snapshot.h"
#include "game_files/game_file.h"
#include "reliability_support.h"
#include "save_faults.h"
#include "tests/support/accounts.h"

namespace reliability {
namespace {

using test_support::Account;
using test_support::alice;
using test_support::bbs;
using test_support::doors;
using test_support::mallory;
using test_support::open_error_as;
using test_support::run_in_child;

constexpr int saves_through_the_file_layer = 200;
constexpr int saves_through_setup = 20;
// Readers watching at once, each on its own: one alone often opens too late
// for a moment that lasts a few system calls.
constexpr int readers = 4;
constexpr std::chrono::seconds timeout{10};

void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// ---- The reader ------------------------------------------------------------

struct Seen {
  int created = 0;                 // new names in the folder
  int opened = 0;                  // of them, opened by the reader
  std::set<std::string> leaked{};  // of those, the names that held the secret when read after the saves
};

// The file at name in folder dir, opened for reading as soon as the reader
// may; -1 once it is gone, or after two seconds of refusals.
int open_while_there(int dir, const char* name) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (unsigned tries = 1;; ++tries) {
    const int fd = openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno == ENOENT) return fd;
    if (tries % 1024 == 0 && std::chrono::steady_clock::now() > give_up) return -1;
  }
}

bool holds(int fd, const std::string& secret) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes.find(secret) != std::string::npos;
}

// The reader's child: watches folder, opens what appears until stop is
// readable, then reads what it holds and writes what it saw to report.
[[noreturn]] void watch_and_read(const Account& who, const std::string& folder, const std::string& secret, int ready,
                                 int stop, int report) {
  if (!test_support::become(who)) _exit(126);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int watch = inotify_init1(IN_CLOEXEC);
  if (dir < 0 || watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_ONLYDIR) < 0) _exit(125);
  if (write(ready, "r", 1) != 1) _exit(125);
  int created = 0;
  std::vector<std::pair<int, std::string>> kept;
  for (;;) {
    pollfd wait[2] = {{watch, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(wait, 2, -1) < 0) {
      if (errno == EINTR) continue;
      _exit(125);
    }
    if ((wait[0].revents & POLLIN) == 0) break;  // stopped, and every event taken
    alignas(inotify_event) char buffer[8192];
    const ssize_t n = read(watch, buffer, sizeof buffer);
    for (char* p = buffer; n > 0 && p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if ((event->mask & IN_CREATE) != 0 && event->len > 0) {
        ++created;
        const int fd = open_while_there(dir, event->name);
        if (fd >= 0) kept.emplace_back(fd, event->name);
      }
      p += sizeof(inotify_event) + event->len;
    }
  }
  dprintf(report, "%d %zu\n", created, kept.size());
  for (const auto& [fd, name] : kept)
    if (holds(fd, secret)) dprintf(report, "%s\n", name.c_str());
  _exit(0);
}

// A reader as another account, watching from its construction until
// finish().
class Reader {
 public:
  Reader(const Account& who, const std::string& folder, const std::string& secret) {
    int ready[2], stop[2], report[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(stop, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) fail("pipe2");
    pid_ = fork();
    if (pid_ < 0) fail("fork");
    if (pid_ == 0) {
      close(ready[0]);
      close(stop[1]);
      close(report[0]);
      watch_and_read(who, folder, secret, ready[1], stop[0], report[1]);
    }
    close(ready[1]);
    close(report[1]);
    stop_read_ = stop[0];  // kept, so that the stop never meets a closed pipe
    stop_ = stop[1];
    report_ = report[0];
    char c = 0;
    ssize_t n;
    while ((n = read(ready[0], &c, 1)) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    if (n != 1) {
      finish();
      throw std::runtime_error("the reader could not watch " + folder);
    }
  }
  ~Reader() {
    if (pid_ > 0) finish();
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Stops the watch and gives what the reader saw; nullopt when it failed.
  // The stop is a byte, as other children may hold the pipe open.
  std::optional<Seen> finish() {
    if (write(stop_, "s", 1) != 1) kill(pid_, SIGKILL);
    close(stop_);
    close(stop_read_);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(report_, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    close(report_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    Seen seen;
    std::istringstream lines(text);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(lines >> seen.created >> seen.opened)) return std::nullopt;
    for (std::string name; lines >> name;) seen.leaked.insert(name);
    return seen;
  }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  int stop_read_ = -1;
  int report_ = -1;
};

// ---- The rows ----------------------------------------------------------------

struct WindowRow {
  std::string name;
  Account reader;                  // who watches; may not read CONFIG10.VZ
  std::optional<Account> saver{};  // who saves, and owns the folder; root when empty
  uid_t owner;                     // CONFIG10.VZ's owner, group and bits
  gid_t group;
  mode_t mode;
  std::vector<AclEntry> acl{};             // CONFIG10.VZ's ACL; none when empty
  std::vector<AclEntry> folder_default{};  // the folder's default ACL; none when empty
};

void PrintTo(const WindowRow& r, std::ostream* os) { *os << r.name; }

// A default ACL that lets the reader read and write every new file, but
// for the masks a new file's bits give it.
std::vector<AclEntry> default_naming(const Account& reader) {
  return {{user_obj, 7}, {user, 6, reader.uid}, {group_obj, 5}, {mask, 7}, {other, 5}};
}

std::vector<WindowRow> rows() {
  return {
      // The mode's group bits are the mask of the default ACL's entry for
      // mallory, who is not in doors.
      {.name = "FolderDefaultAclNamingTheReader", .reader = mallory, .owner = 0, .group = doors, .mode = 0640,
       .folder_default = default_naming(mallory)},
      // The mode shows the mask (0660), but the ACL gives the group nothing.
      {.name = "AclShuttingOutTheGroup", .reader = alice, .owner = 0, .group = doors, .mode = 0660,
       .acl = {{user_obj, 6}, {user, 6, bbs.uid}, {group_obj, 0}, {mask, 6}, {other, 0}}},
      {.name = "PrivateFileUnderADefaultAcl", .reader = mallory, .owner = 0, .group = 0, .mode = 0600,
       .folder_default = default_naming(mallory)},
      // The sysop saves her own file in her own folder.
      {.name = "SysopsOwnSaveUnderADefaultAcl", .reader = mallory, .saver = bbs, .owner = bbs.uid,
       .group = bbs.gid, .mode = 0640, .folder_default = default_naming(mallory)},
  };
}

std::string row_name(const ::testing::TestParamInfo<WindowRow>& info) { return info.param.name; }

void set_acl(const std::string& path, const char* name, const std::vector<AclEntry>& entries) {
  const std::string bytes = acl_bytes(entries);
  if (setxattr(path.c_str(), name, bytes.data(), bytes.size(), 0) != 0) fail(std::string("setxattr ") + name);
}

void own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  if (chown(path.c_str(), uid, gid) != 0) fail("chown " + path);
  if (chmod(path.c_str(), mode) != 0) fail("chmod " + path);
}

// top/game, the saver's (0755), holding CONFIG10.VZ as the row says; the
// folder's default ACL comes last, so that the file does not take it.
std::string build(const WindowRow& row, const Folder& top) {
  if (chmod(top.path.c_str(), 0755) != 0) fail("chmod " + top.path);
  const std::string game = top.file("game");
  if (mkdir(game.c_str(), 0700) != 0) fail("mkdir " + game);
  own(game, row.saver ? row.saver->uid : 0, row.saver ? row.saver->gid : 0, 0755);
  const std::string config = game + "/CONFIG10.VZ";
  write_file(config, setup_files().old_content);
  own(config, row.owner, row.group, row.mode);
  if (!row.acl.empty()) set_acl(config, access_acl, row.acl);
  if (!row.folder_default.empty()) set_acl(game, default_acl, row.folder_default);
  return game;
}

// The saves through the file layer, each as setup makes it: load, then
// replace with the access loaded. 0, or the first error number (at most
// 125).
int save_repeatedly(const std::string& path, const std::string& bytes, int times) {
  auto status = [](int err) { return std::clamp(err < 0 ? 125 : err, 1, 125); };
  for (int i = 0; i < times; ++i) {
    game_files::InputFile loaded;
    if (int err = loaded.open(path)) return status(err);
    const game_files::FileAccess access = loaded.access();
    loaded.close();
    game_files::Replacement file;
    if (int err = file.begin(path, access)) return status(err);
    if (int err = file.write(bytes)) return status(err);
    if (int err = file.commit()) return status(err);
  }
  return 0;
}

const char* const needs_root = "the reader as another account needs root (to act as the accounts 65531-65534)";

class SaveWindow : public ::testing::TestWithParam<WindowRow> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << needs_root;
    game_ = build(GetParam(), top_);
    config_ = game_ + "/CONFIG10.VZ";
    ASSERT_EQ(open_error_as(GetParam().reader, config_, O_RDONLY), EACCES) << "the reader may read CONFIG10.VZ";
    before_ = snapshot(game_);
  }

  // Runs saves while the reader watches; then the file must hold saved
  // with the access it had, and no temporary may have let the reader in.
  void expect_no_leak(int saves, const std::string& saved, const std::function<void()>& save) {
    std::vector<std::unique_ptr<Reader>> watching;
    for (int i = 0; i < readers; ++i) watching.push_back(std::make_unique<Reader>(GetParam().reader, game_, secret));
    save();
    std::set<std::string> leaked;
    int opened = 0;
    for (auto& reader : watching) {
      const std::optional<Seen> seen = reader->finish();
      ASSERT_TRUE(seen) << "a reader failed";
      EXPECT_EQ(seen->created, saves) << "temporaries a reader saw made";
      opened += seen->opened;
      leaked.insert(seen->leaked.begin(), seen->leaked.end());
    }
    EXPECT_EQ(leaked.size(), 0u) << "of " << saves << " saves, " << leaked.size()
                                 << " let the reader read the passwords (" << opened << " opens by " << readers
                                 << " readers)";
    Snapshot expected = before_;
    expected["CONFIG10.VZ"].data = saved;
    EXPECT_EQ(differences(expected, snapshot(game_)), "");
    EXPECT_EQ(open_error_as(GetParam().reader, config_, O_RDONLY), EACCES) << "the reader may read CONFIG10.VZ";
  }

  const std::string secret = sample_record().staff_room_password;
  Folder top_;
  std::string game_;
  std::string config_;
  Snapshot before_;
};

TEST_P(SaveWindow, NoTemporaryOfTheFileLayerLetsTheReaderIn) {
  const std::string bytes = config_file_of(sample_record());
  expect_no_leak(saves_through_the_file_layer, bytes, [&] {
    const test_support::ChildResult r = run_in_child(
        {.account = GetParam().saver}, [&] { return save_repeatedly(config_, bytes, saves_through_the_file_layer); });
    EXPECT_TRUE(r.exited && r.status == 0) << "the saves: " << describe(r);
  });
}

TEST_P(SaveWindow, NoTemporaryOfSetupLetsTheReaderIn) {
  const SaveCase& c = setup_files();
  expect_no_leak(saves_through_setup, c.new_content, [&] {
    for (int i = 0; i < saves_through_setup; ++i) {
      const ChildResult run =
          run_child(c.program, game_, {.input = c.input, .timeout = timeout, .account = GetParam().saver});
      ASSERT_TRUE(run.exited && run.status == 0) << "setup: " << describe(run) << "; output:\n" << run.output;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Readers, SaveWindow, ::testing::ValuesIn(rows()), row_name);

}  // namespace
}  // namespace reliability

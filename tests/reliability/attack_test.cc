// Attacks by a second account on a game folder it may write, against root's
// (or a member's) runs of setup and bulletin: links moved or planted at a
// game file's name or on the way to it, a file swapped between setup's load
// and its save, devices and FIFOs that must never be opened (also when
// swapped in while a run looks at the name), hard links where the system
// lets anyone link any file, the owner, group, bits and ACL a replacement
// must keep, standard descriptors closed at start, and runs killed in the
// middle of a save.
//
// The other account's steps run in a forked child that has dropped to that
// account, so the kernel checks its permissions. Each run compares a
// snapshot of the whole test tree (kinds, modes, owners, ACLs, content, link
// targets) before and after, but for the files the row says change.
//
// The tree: a top folder every account may traverse, holding game/ (the
// current folder of the run; by default root, group mallory, 0775, no
// sticky bit) and whatever else a row needs beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "folder_snapshot.h"
#include "reliability_support.h"
#include "save_faults.h"
#include "tests/support/accounts.h"

namespace reliability {
namespace {

using test_support::Account;
using test_support::Mount;
using test_support::alice;
using test_support::bbs;
using test_support::doors;
using test_support::mallory;
using test_support::open_error_as;
using test_support::run_as;

constexpr std::chrono::seconds timeout{10};
const char* const refused = "Runtime error 013 at 0000:0000.";
const char* const setup_missing = "CONFIG10.VZ not found in current directory.  Copy from original diskette.";
const char* const bulletin_missing = "Can't find USERFILE.VZ!";
const char* const setup_done = "Configuration Set-Up Complete";
const char* const bulletin_done = "Creating VZBG10.TXT";
const char* const setup_title = "Configuration Set-Up for Version 1.0";

void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// ---- The tree ------------------------------------------------------------

struct Tree {
  Tree() {
    if (chmod(top.path.c_str(), 0755) != 0) fail("chmod " + top.path);
  }
  std::string at(const std::string& rel) const { return top.file(rel); }
  std::string game() const { return at("game"); }

  void dir(const std::string& rel, uid_t uid, gid_t gid, mode_t mode) const {
    if (mkdir(at(rel).c_str(), 0700) != 0) fail("mkdir " + rel);
    own(rel, uid, gid, mode);
  }
  void file(const std::string& rel, const std::string& bytes, uid_t uid, gid_t gid, mode_t mode) const {
    write_file(at(rel), bytes);
    own(rel, uid, gid, mode);
  }
  void link(const std::string& rel, const std::string& target, uid_t uid = 0, gid_t gid = 0) const {
    if (symlink(target.c_str(), at(rel).c_str()) != 0) fail("symlink " + rel);
    if (lchown(at(rel).c_str(), uid, gid) != 0) fail("lchown " + rel);
  }
  void device(const std::string& rel) const {  // /dev/null's numbers, private to the tree
    if (mknod(at(rel).c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) fail("mknod " + rel);
  }
  void fifo(const std::string& rel) const {
    if (mkfifo(at(rel).c_str(), 0666) != 0) fail("mkfifo " + rel);
  }
  void acl(const std::string& rel, const char* name, const std::vector<AclEntry>& entries) const {
    const std::string bytes = acl_bytes(entries);
    if (setxattr(at(rel).c_str(), name, bytes.data(), bytes.size(), 0) != 0) fail(std::string("setxattr ") + name);
  }
  // The usual game folder: root, group mallory, 0775.
  void shared_game() const { dir("game", 0, mallory.gid, 0775); }
  // A game folder only root may change.
  void root_game() const { dir("game", 0, 0, 0755); }

  Folder top;

 private:
  void own(const std::string& rel, uid_t uid, gid_t gid, mode_t mode) const {
    if (chown(at(rel).c_str(), uid, gid) != 0) fail("chown " + rel);
    if (chmod(at(rel).c_str(), mode) != 0) fail("chmod " + rel);  // after chown, which drops set-ID bits
  }
};

// Mallory's step: fails the test when it fails.
void as_mallory(const char* what, const std::function<int()>& step) {
  const int err = run_as(mallory, step);
  if (err != 0) throw std::runtime_error(std::string("mallory could not ") + what + ": " + std::strerror(err));
}

int errno_of(int result) { return result == 0 ? 0 : errno; }

// ---- Opens of devices and FIFOs ------------------------------------------

// Reports every open of the watched nodes while it lives.
class OpenWatch {
 public:
  OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) fail("inotify_init1");
  }
  ~OpenWatch() { close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  void add(const std::string& path) {
    const int wd = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_DONT_FOLLOW);
    if (wd < 0) fail("inotify_add_watch " + path);
    names_[wd] = path;
  }
  // The nodes opened since the last call.
  std::set<std::string> opened() {
    std::set<std::string> seen;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->mask & IN_OPEN) seen.insert(names_[event->wd]);
        p += sizeof(inotify_event) + event->len;
      }
    }
    return seen;
  }

 private:
  int fd_;
  std::map<int, std::string> names_;
};

// ---- The programs --------------------------------------------------------

enum class Program { setup, bulletin };

const SaveCase& case_of(Program p) { return p == Program::setup ? setup_files() : bulletin_files(); }

// The player file the bulletin's new content comes from.
const std::string& players() {
  static const std::string bytes = [] {
    Folder folder;
    prepare(case_of(Program::bulletin), folder);
    return read_file(folder.file("USERFILE.VZ")).value_or("");
  }();
  return bytes;
}

const std::string& old_of(Program p) { return case_of(p).old_content; }
const std::string& new_of(Program p) { return case_of(p).new_content; }
// The file a good run replaces.
std::string replaced(Program p) { return case_of(p).replaced; }

const char* const needs_root = "the attacks of another account need root (to act as the accounts 65531-65534)";

// ---- What /proc shows a run -------------------------------------------------

// The system here stops links to files their maker may not read and write
// (fs.protected_hardlinks = 1); a run sees another setting, or no /proc, in
// a mount namespace of its own: another file of the kernel's /proc of that
// value bound over the setting, or files of another file system (a /proc
// that lies).
enum class Proc {
  system,
  hard_links_stopped,    // protected_hardlinks reads "1"
  hard_links_free,       // "0", as on older kernels and some containers
  hard_links_unknown,    // "2": not a setting the programs know
  forged_setting,        // a file of another file system reading "1"
  fifo_setting,          // a FIFO at the setting
  no_hard_link_setting,  // /proc/sys/fs empty: the setting cannot be read
  no_fd_folder,          // /proc/self/fd empty, as where /proc is missing
  forged_fd_folder,      // /proc/self/fd a folder of mallory's ("fds" beside game/)
};

std::vector<Mount> mounts_for(Proc proc, const Folder& aside, const std::string& forged_fds) {
  using Setting = test_support::HardLinkSetting;
  auto setting = [&](Setting s) {
    std::vector<Mount> mounts = test_support::hard_link_setting(s, aside.path);
    if (mounts.empty()) throw std::runtime_error(test_support::no_proc_file_of_that_value);
    return mounts;
  };
  switch (proc) {
    case Proc::system: return {};
    case Proc::hard_links_stopped: return setting(Setting::proc_1);
    case Proc::hard_links_free: return setting(Setting::proc_0);
    case Proc::hard_links_unknown: return setting(Setting::proc_2);
    case Proc::forged_setting: return setting(Setting::forged);
    case Proc::fifo_setting: return setting(Setting::fifo);
    case Proc::no_hard_link_setting: return setting(Setting::none);
    case Proc::no_fd_folder: return {{"none", "/proc/self/fd", "tmpfs"}};
    case Proc::forged_fd_folder: return {{forged_fds, "/proc/self/fd"}};
  }
  return {};
}

// ---- The attack table ----------------------------------------------------

struct Attack {
  std::string name;
  Program program;
  std::function<void(const Tree&)> build;  // the tree as the attacker leaves it before the run
  int status;
  std::string message;               // what the output holds
  bool loads = true;                 // setup: the file loads and the title shows; false when refused at the load
  std::vector<std::string> saved{};  // end holding the new content, their kind, owner, group, mode and ACL kept
  std::function<void(const Tree&, Snapshot&)> expect{};  // other changes from the snapshot before the run
  std::function<void(const Tree&)> check{};              // further checks after the run
  std::optional<Account> runner{};                        // who runs the program; root when empty
  std::function<void(const Tree&)> between{};            // setup only: after the title shows, before the keys
  std::vector<std::string> watched{};                     // devices and FIFOs that must never be opened
  Proc proc = Proc::system;                               // what /proc shows the run
};

void PrintTo(const Attack& a, std::ostream* os) { *os << a.name; }

// The bulletin's player file, a plain file in the game folder.
void plain_players(const Tree& t) { t.file("game/USERFILE.VZ", players(), 0, 0, 0644); }

// The replaced file as a plain file of the given access in the game folder,
// with the player file beside it for bulletin.
void plain_replaced(Program p, const Tree& t, uid_t uid, gid_t gid, mode_t mode) {
  t.file("game/" + replaced(p), old_of(p), uid, gid, mode);
  if (p == Program::bulletin) plain_players(t);
}

const char* done_of(Program p) { return p == Program::setup ? setup_done : bulletin_done; }
std::string suffix(Program p) { return p == Program::setup ? "_setup" : "_bulletin"; }

void mallory_cannot_read(const Tree& t, const std::string& rel) {
  EXPECT_EQ(open_error_as(mallory, t.at(rel), O_RDONLY), EACCES) << "mallory can open " << rel;
}

// Rows about the file a run replaces, for each program.
std::vector<Attack> replacement_rows() {
  std::vector<Attack> rows;
  for (Program p : {Program::setup, Program::bulletin}) {
    const std::string file = replaced(p);
    const std::string name = "game/" + file;
    const std::string s = suffix(p);
    const bool setup = p == Program::setup;

    // Plain files of a folder the group may write: no link, nothing checked.
    rows.push_back({.name = "PlainFilesInASharedFolder" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.shared_game();
                      plain_replaced(p, t, 0, 0, 0644);
                    },
                    .status = 0, .message = done_of(p), .saved = {name}});
    // The sysop's own links in a folder only root may change, or in a
    // sticky one.
    rows.push_back({.name = "OwnLinksInARootFolder" + s, .program = p,
                    .build = [p, file](const Tree& t) {
                      t.root_game();
                      t.dir("game/store", 0, 0, 0755);
                      t.file("game/store/" + file, old_of(p), 0, 0, 0644);
                      t.link("game/" + file, "store/" + file);
                      if (p == Program::bulletin) {
                        t.file("game/store/USERFILE.VZ", players(), 0, 0, 0644);
                        t.link("game/USERFILE.VZ", "store/USERFILE.VZ");
                      }
                    },
                    .status = 0, .message = done_of(p), .saved = {"game/store/" + file}});
    // A sysop who is not root: a link of hers in a folder only she may
    // change, with an absolute target, is followed.
    rows.push_back({.name = "SysopsOwnAbsoluteLinkInHerFolder" + s, .program = p,
                    .build = [p, file](const Tree& t) {
                      t.dir("game", alice.uid, alice.gid, 0755);
                      t.dir("store", alice.uid, alice.gid, 0755);
                      t.file("store/" + file, old_of(p), alice.uid, alice.gid, 0644);
                      t.link("game/" + file, t.at("store/" + file), alice.uid, alice.gid);
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 0, .message = done_of(p), .saved = {"store/" + file}, .runner = alice});
    // Root's link (made when the game was installed) in the sysop's own
    // folder is followed when she runs.
    rows.push_back({.name = "RootsLinkInTheSysopsFolder" + s, .program = p,
                    .build = [p, file](const Tree& t) {
                      t.dir("game", alice.uid, alice.gid, 0755);
                      t.dir("store", alice.uid, alice.gid, 0755);
                      t.file("store/" + file, old_of(p), alice.uid, alice.gid, 0644);
                      t.link("game/" + file, "../store/" + file, 0, 0);
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 0, .message = done_of(p), .saved = {"store/" + file}, .runner = alice});
    // A folder that another account owns may be changed by it whatever its
    // bits say: root's link there is not followed.
    rows.push_back({.name = "RootLinkInAFolderOfAnotherAccount" + s, .program = p,
                    .build = [p, file](const Tree& t) {
                      t.dir("game", mallory.uid, mallory.gid, 0755);
                      t.dir("store", 0, 0, 0755);
                      t.file("store/" + file, old_of(p), 0, 0, 0644);
                      t.link("game/" + file, "../store/" + file);
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 13, .message = refused, .loads = !setup});
    rows.push_back({.name = "OwnLinkInAStickyFolder" + s, .program = p,
                    .build = [p, file](const Tree& t) {
                      t.dir("game", 0, 0, 01777);
                      t.dir("store", 0, 0, 0755);
                      t.file("store/" + file, old_of(p), 0, 0, 0644);
                      t.link("game/" + file, "../store/" + file);
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 0, .message = done_of(p), .saved = {"store/" + file}});

    // A link to a folder on the way (name -> hall/via/name, hall/via ->
    // ../store): followed only when hall is root's alone.
    for (bool shared_hall : {true, false}) {
      rows.push_back({.name = (shared_hall ? "FolderLinkInASharedFolderOnTheWay" : "FolderLinkInARootFolderOnTheWay") + s,
                      .program = p,
                      .build = [p, file, shared_hall](const Tree& t) {
                        t.root_game();
                        t.dir("game/hall", 0, shared_hall ? mallory.gid : 0, shared_hall ? 0775 : 0755);
                        t.dir("game/store", 0, 0, 0755);
                        t.file("game/store/" + file, old_of(p), 0, 0, 0644);
                        t.link("game/hall/via", "../store");
                        t.link("game/" + file, "hall/via/" + file);
                        if (p == Program::bulletin) plain_players(t);
                      },
                      .status = shared_hall ? 13 : 0, .message = shared_hall ? refused : done_of(p),
                      .loads = !(shared_hall && setup),
                      .saved = shared_hall ? std::vector<std::string>{} : std::vector<std::string>{"game/store/" + file}});
    }
    // Root's links into a folder (hall/sub) that stands in a folder the
    // group may write: mallory renames it away and makes a folder of hers at
    // its name, with files of hers. Not followed, whatever sub holds now; in
    // a sticky hall she could not have renamed root's sub, nor one of the
    // hall's owner (bbs), who may change the hall anyway.
    struct Hall {
      const char* name;
      bool sticky;
      uid_t owner;  // of the hall and of sub
    };
    for (const Hall h : {Hall{"FolderSwappedOnTheWayInASharedFolder", false, 0},
                         Hall{"RootsFolderOnTheWayInAStickyFolder", true, 0},
                         Hall{"HallOwnersFolderOnTheWayInAStickyFolder", true, bbs.uid}}) {
      const bool sticky = h.sticky;
      rows.push_back({.name = h.name + s,
                      .program = p,
                      .build = [p, file, h](const Tree& t) {
                        const bool sticky = h.sticky;
                        t.root_game();
                        t.dir("hall", h.owner, mallory.gid, sticky ? 01775 : 0775);
                        t.dir("hall/sub", h.owner, 0, 0755);
                        t.file("hall/sub/" + file, old_of(p), 0, 0, 0644);
                        t.link("game/" + file, "../hall/sub/" + file);
                        if (p == Program::bulletin) {
                          t.file("hall/sub/USERFILE.VZ", players(), 0, 0, 0644);
                          t.link("game/USERFILE.VZ", "../hall/sub/USERFILE.VZ");
                        }
                        if (sticky) return;
                        const std::string hall = t.at("hall");
                        const std::string& old = old_of(p);
                        const std::string& bytes = players();
                        as_mallory("put her folder in place of root's", [&] {
                          if (rename((hall + "/sub").c_str(), (hall + "/old").c_str()) != 0) return errno;
                          if (mkdir((hall + "/sub").c_str(), 0755) != 0) return errno;
                          write_file(hall + "/sub/" + file, old);
                          if (p == Program::bulletin) write_file(hall + "/sub/USERFILE.VZ", bytes);
                          return 0;
                        });
                      },
                      .status = sticky ? 0 : 13,
                      .message = sticky ? done_of(p) : " is a link that leads through a folder others can change: not followed",
                      .loads = sticky || !setup,
                      .saved = sticky ? std::vector<std::string>{"hall/sub/" + file} : std::vector<std::string>{}});
    }
    // The same links, both in the shared game folder.
    rows.push_back({.name = "FolderLinkInTheSharedGameFolder" + s, .program = p,
                    .build = [p, file](const Tree& t) {
                      t.shared_game();
                      t.dir("game/store", 0, 0, 0755);
                      t.file("game/store/" + file, old_of(p), 0, 0, 0644);
                      t.link("game/via", "store");
                      t.link("game/" + file, "via/" + file);
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 13, .message = refused, .loads = !setup});

    // The ACL stays as it was: a user entry and its mask (the mode shows
    // 0660), with the owner and group.
    rows.push_back({.name = "AclOwnerAndGroupKept" + s, .program = p,
                    .build = [p, name](const Tree& t) {
                      t.shared_game();
                      plain_replaced(p, t, 0, 50, 0600);
                      t.acl(name, access_acl, {{user_obj, 6}, {user, 6, bbs.uid}, {group_obj, 0}, {mask, 6}, {other, 0}});
                      struct stat st;
                      if (stat(t.at(name).c_str(), &st) != 0 || (st.st_mode & 07777) != 0660) fail("the ACL's mask");
                    },
                    .status = 0, .message = done_of(p), .saved = {name}});
    // The folder's default ACL is not put on the new file.
    rows.push_back({.name = "NoFolderDefaultAclAdded" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.shared_game();
                      plain_replaced(p, t, 0, 0, 0600);
                      t.acl("game", default_acl, {{user_obj, 7}, {user, 4, mallory.uid}, {group_obj, 7}, {mask, 7}, {other, 5}});
                    },
                    .status = 0, .message = done_of(p), .saved = {name},
                    .check = [name](const Tree& t) { mallory_cannot_read(t, name); }});

    // A member of the game's group saves a file of that group: the group stays.
    rows.push_back({.name = "GroupKeptByAMember" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", alice.uid, alice.gid, 0755);
                      plain_replaced(p, t, alice.uid, doors, 0640);
                    },
                    .status = 0, .message = done_of(p), .saved = {name}, .runner = alice});
    // In a set-group-ID folder the file keeps its own group, not the folder's.
    rows.push_back({.name = "OwnGroupKeptInASetGroupIdFolder" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", alice.uid, doors, 02775);
                      plain_replaced(p, t, alice.uid, alice.gid, 0640);
                    },
                    .status = 0, .message = done_of(p), .saved = {name}, .runner = alice});
    // A member cannot give the new file another account's ownership: the
    // save is refused and the file stays.
    // Root gives the new file the old one's owner even where the group is
    // already root's own.
    rows.push_back({.name = "RootKeepsAnotherAccountsOwnership" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", 0, 0, 0755);
                      plain_replaced(p, t, bbs.uid, 0, 0640);
                    },
                    .status = 0, .message = done_of(p), .saved = {name}});
    // A member that left a group cannot give the new file that group back:
    // refused, the file stays.
    rows.push_back({.name = "GroupTheRunnerIsNotInIsRefused" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", alice.uid, alice.gid, 0755);
                      plain_replaced(p, t, alice.uid, bbs.gid, 0640);
                    },
                    .status = 13, .message = refused, .runner = alice});
    rows.push_back({.name = "MemberSavingAnotherAccountsFileIsRefused" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", bbs.uid, doors, 0775);
                      plain_replaced(p, t, bbs.uid, doors, 0660);
                    },
                    .status = 13, .message = refused, .runner = alice});

    // A hard link to a set-user-ID program, where the system stops links to
    // files their maker may not read and write (as here): the new file is a
    // file of its own without the set-ID bits, and the program stays as it
    // was.
    rows.push_back({.name = "HardLinkToASetUserIdFile" + s, .program = p,
                    .build = [p, name](const Tree& t) {
                      t.shared_game();
                      t.dir("bin", 0, 0, 0755);
                      t.file("bin/tool", old_of(p), 0, 0, 04755);
                      if (::link(t.at("bin/tool").c_str(), t.at(name).c_str()) != 0) fail("link");
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 0, .message = done_of(p),
                    .expect = [p, name](const Tree&, Snapshot& s) {
                      s[name].mode = 0755;
                      s[name].data = new_of(p);
                    },
                    .check = [name](const Tree& t) {
                      struct stat a, b;
                      ASSERT_EQ(stat(t.at(name).c_str(), &a), 0);
                      ASSERT_EQ(stat(t.at("bin/tool").c_str(), &b), 0);
                      EXPECT_NE(a.st_ino, b.st_ino) << "still the set-user-ID program's file";
                    },
                    .proc = Proc::hard_links_stopped});
  }
  return rows;
}

// A root link moved by mallory, and links of hers.
std::vector<Attack> link_rows() {
  return {
      // Root's link to the shared player file, renamed by mallory to the
      // bulletin's name, with a player file of hers in its place.
      {.name = "RootLinkMovedToTheBulletin", .program = Program::bulletin,
       .build = [](const Tree& t) {
         t.shared_game();
         t.dir("data", 0, 0, 0755);
         t.file("data/USERFILE.VZ", players(), 0, 0, 0644);
         t.link("game/USERFILE.VZ", "../data/USERFILE.VZ");
         const std::string game = t.game();
         const std::string& bytes = players();
         as_mallory("move the link", [&] {
           if (rename((game + "/USERFILE.VZ").c_str(), (game + "/VZBG10.TXT").c_str()) != 0) return errno;
           write_file(game + "/USERFILE.VZ", bytes);
           return 0;
         });
       },
       .status = 13, .message = refused},
      // Root's link to a file in a root-only folder, renamed to CONFIG10.VZ.
      {.name = "RootLinkMovedToTheConfig", .program = Program::setup,
       .build = [](const Tree& t) {
         t.shared_game();
         t.dir("secret", 0, 0, 0700);
         t.file("secret/settings", old_of(Program::setup), 0, 0, 0600);
         t.link("game/settings.lnk", "../secret/settings");
         const std::string game = t.game();
         as_mallory("move the link", [&] {
           return errno_of(rename((game + "/settings.lnk").c_str(), (game + "/CONFIG10.VZ").c_str()));
         });
       },
       .status = 13, .message = refused, .loads = false},
      // Root's link to a player file, renamed to the player file's name.
      {.name = "RootLinkMovedToThePlayerFile", .program = Program::bulletin,
       .build = [](const Tree& t) {
         t.shared_game();
         t.dir("data", 0, 0, 0755);
         t.file("data/players.dat", players(), 0, 0, 0644);
         t.link("game/players.lnk", "../data/players.dat");
         const std::string game = t.game();
         as_mallory("move the link", [&] {
           return errno_of(rename((game + "/players.lnk").c_str(), (game + "/USERFILE.VZ").c_str()));
         });
       },
       .status = 13, .message = refused},
      // Mallory's links to files only root may read: no bulletin with their
      // names, no settings shown.
      {.name = "ForeignLinkToARootOnlyPlayerFile", .program = Program::bulletin,
       .build = [](const Tree& t) {
         t.shared_game();
         t.dir("vault", 0, 0, 0700);
         t.file("vault/USERFILE.VZ", players(), 0, 0, 0600);
         const std::string game = t.game();
         as_mallory("plant a link",
                    [&] { return errno_of(symlink("../vault/USERFILE.VZ", (game + "/USERFILE.VZ").c_str())); });
       },
       .status = 13, .message = refused},
      {.name = "ForeignLinkToARootOnlyConfig", .program = Program::setup,
       .build = [](const Tree& t) {
         t.shared_game();
         t.dir("vault", 0, 0, 0700);
         t.file("vault/CONFIG10.VZ", old_of(Program::setup), 0, 0, 0600);
         const std::string game = t.game();
         as_mallory("plant a link",
                    [&] { return errno_of(symlink("../vault/CONFIG10.VZ", (game + "/CONFIG10.VZ").c_str())); });
       },
       .status = 13, .message = refused, .loads = false},
  };
}

const char* const linked_link = " is a symbolic link with other names (hard links): not followed";
const char* const unprotected =
    " is in a folder others can change, and hard links are not protected here (fs.protected_hardlinks is not 1, or "
    "/proc is not the kernel's): not used (sysctl fs.protected_hardlinks=1, or a folder only the sysop may write)";

void hard_link(const Tree& t, const std::string& from, const std::string& to) {
  if (linkat(AT_FDCWD, t.at(from).c_str(), AT_FDCWD, t.at(to).c_str(), 0) != 0) fail("link " + to);
}

// Hard links, made by root in the attacker's place where the system would
// let anyone make them (fs.protected_hardlinks = 0, which the run sees).
std::vector<Attack> hard_link_rows() {
  std::vector<Attack> rows;
  for (Program p : {Program::setup, Program::bulletin}) {
    const std::string file = replaced(p);
    const std::string s = suffix(p);
    const bool setup = p == Program::setup;
    const std::string prefix = std::string(setup ? "setup: " : "bulletin: ") + file;
    // Root's own link to a root file, given a second name at the replaced
    // file's in a sticky folder: the link passes the link rule, but may
    // have been put there by anyone.
    rows.push_back({.name = "RootsLinkWithASecondNameInAStickyFolder" + s, .program = p,
                    .build = [p, file](const Tree& t) {
                      t.dir("game", 0, 0, 01777);
                      t.dir("store", 0, 0, 0755);
                      t.file("store/target", old_of(p), 0, 0, 0644);
                      t.link("store/target.lnk", "../store/target");
                      hard_link(t, "store/target.lnk", "game/" + file);
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 13,
                    .message = setup ? prefix + linked_link : std::string("bulletin: USERFILE.VZ") + unprotected,
                    .loads = false, .proc = Proc::hard_links_free});
    // The sysop's own hard links in a folder only she may change: the file
    // read and the file replaced.
    rows.push_back({.name = "SysopsOwnHardLinksInHerFolder" + s, .program = p,
                    .build = [p, file](const Tree& t) {
                      t.dir("game", alice.uid, alice.gid, 0755);
                      t.dir("store", alice.uid, alice.gid, 0755);
                      t.file("store/" + file, old_of(p), alice.uid, alice.gid, 0644);
                      hard_link(t, "store/" + file, "game/" + file);
                      if (p == Program::bulletin) {
                        t.file("store/USERFILE.VZ", players(), alice.uid, alice.gid, 0644);
                        hard_link(t, "store/USERFILE.VZ", "game/USERFILE.VZ");
                      }
                    },
                    .status = 0, .message = done_of(p), .saved = {"game/" + file}, .runner = alice,
                    .proc = Proc::hard_links_free});
  }
  // A second name of a root-only file in a folder others may write, as the
  // file read: refused wherever the system's setting is not "1".
  const std::pair<Proc, const char*> settings[] = {{Proc::hard_links_stopped, "Stopped"},
                                                   {Proc::hard_links_free, "Free"},
                                                   {Proc::hard_links_unknown, "UnknownSetting"},
                                                   {Proc::forged_setting, "ForgedSetting"},
                                                   {Proc::fifo_setting, "FifoAtTheSetting"},
                                                   {Proc::no_hard_link_setting, "NoSetting"}};
  for (const auto& [proc, setting] : settings) {
    const bool stopped = proc == Proc::hard_links_stopped;
    rows.push_back({.name = std::string("RootOnlyPlayerFileLinkedInTheGroupsFolder_") + setting,
                    .program = Program::bulletin,
                    .build = [](const Tree& t) {
                      t.dir("game", 0, doors, 0775);
                      t.dir("vault", 0, 0, 0700);
                      t.file("vault/USERFILE.VZ", players(), 0, 0, 0600);
                      hard_link(t, "vault/USERFILE.VZ", "game/USERFILE.VZ");
                      t.file("game/VZBG10.TXT", old_of(Program::bulletin), 0, 0, 0644);
                    },
                    .status = stopped ? 0 : 13,
                    .message = stopped ? bulletin_done : std::string("bulletin: USERFILE.VZ") + unprotected,
                    .saved = stopped ? std::vector<std::string>{"game/VZBG10.TXT"} : std::vector<std::string>{},
                    .proc = proc});
    rows.push_back({.name = std::string("RootOnlyConfigLinkedInASharedFolder_") + setting, .program = Program::setup,
                    .build = [](const Tree& t) {
                      t.shared_game();
                      t.dir("secret", 0, 0, 0700);
                      t.file("secret/settings", old_of(Program::setup), 0, 0, 0600);
                      hard_link(t, "secret/settings", "game/CONFIG10.VZ");
                    },
                    .status = stopped ? 0 : 13,
                    .message = stopped ? setup_done : std::string("setup: CONFIG10.VZ") + unprotected,
                    .loads = stopped,
                    .saved = stopped ? std::vector<std::string>{"game/CONFIG10.VZ"} : std::vector<std::string>{},
                    .proc = proc});
  }
  // The file whose access a replacement copies: a second name of a
  // set-user-ID program in a folder others may write.
  for (Program p : {Program::setup, Program::bulletin}) {
    const std::string name = "game/" + replaced(p);
    rows.push_back({.name = "SetUserIdFileLinkedInASharedFolder" + suffix(p), .program = p,
                    .build = [p, name](const Tree& t) {
                      t.shared_game();
                      t.dir("bin", 0, 0, 0755);
                      t.file("bin/tool", old_of(p), 0, 0, 04755);
                      hard_link(t, "bin/tool", name);
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 13,
                    .message = (p == Program::setup ? std::string("setup: CONFIG10.VZ") : "bulletin: USERFILE.VZ") +
                               unprotected,
                    .loads = false, .proc = Proc::hard_links_free});
  }
  return rows;
}

// Where the system does not protect hard links, a link count of 1 proves
// nothing: mallory links root's file, root replaces its own name (ln -sfn
// and sed -i both rename), and her name is the only one left.
std::vector<Attack> single_name_rows() {
  std::vector<Attack> rows;
  // Root's symbolic link to a root file, given a second name at the
  // replaced file's in a sticky folder; root then replaces its own link.
  for (Program p : {Program::setup, Program::bulletin}) {
    const std::string file = replaced(p);
    const bool setup = p == Program::setup;
    rows.push_back({.name = "RootsLinkLeftWithHerNameAloneInAStickyFolder" + suffix(p), .program = p,
                    .build = [p, file](const Tree& t) {
                      t.dir("game", 0, 0, 01777);
                      t.dir("store", 0, 0, 0755);
                      t.file("store/target", old_of(p), 0, 0, 0644);
                      t.link("store/target.lnk", "../store/target");
                      hard_link(t, "store/target.lnk", "game/" + file);
                      t.link("store/target.new", "../store/target");
                      if (rename(t.at("store/target.new").c_str(), t.at("store/target.lnk").c_str()) != 0)
                        fail("rename");
                      if (p == Program::bulletin) plain_players(t);
                    },
                    .status = 13,
                    .message = (setup ? std::string("setup: CONFIG10.VZ") : "bulletin: USERFILE.VZ") + unprotected,
                    .loads = false, .proc = Proc::hard_links_free});
  }
  // A root-only player file linked into the group's folder; root then
  // replaces its own name: the bulletin would publish it.
  rows.push_back({.name = "RootOnlyPlayerFileLeftWithHerNameAlone", .program = Program::bulletin,
                  .build = [](const Tree& t) {
                    t.dir("game", 0, doors, 0775);
                    t.dir("vault", 0, 0, 0700);
                    t.file("vault/USERFILE.VZ", players(), 0, 0, 0600);
                    hard_link(t, "vault/USERFILE.VZ", "game/USERFILE.VZ");
                    t.file("vault/USERFILE.new", players(), 0, 0, 0600);
                    if (rename(t.at("vault/USERFILE.new").c_str(), t.at("vault/USERFILE.VZ").c_str()) != 0)
                      fail("rename");
                    t.file("game/VZBG10.TXT", old_of(Program::bulletin), 0, 0, 0644);
                  },
                  .status = 13, .message = std::string("bulletin: USERFILE.VZ") + unprotected,
                  .proc = Proc::hard_links_free});
  // Root in a folder that the board's account owns: that account may
  // plant the link.
  for (Program p : {Program::setup, Program::bulletin}) {
    rows.push_back({.name = "RootInAFolderOfTheBoardsAccount" + suffix(p), .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", bbs.uid, bbs.gid, 0755);
                      plain_replaced(p, t, 0, 0, 0644);
                    },
                    .status = 13,
                    .message = (p == Program::setup ? std::string("setup: CONFIG10.VZ") : "bulletin: USERFILE.VZ") +
                               unprotected,
                    .loads = false, .proc = Proc::hard_links_free});
    // The same folder with the sysop as its owner, running: nothing changes.
    rows.push_back({.name = "TheOwnerInHerOwnFolder" + suffix(p), .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", alice.uid, alice.gid, 0755);
                      plain_replaced(p, t, alice.uid, alice.gid, 0644);
                    },
                    .status = 0, .message = done_of(p), .saved = {"game/" + replaced(p)}, .runner = alice,
                    .proc = Proc::hard_links_free});
  }
  return rows;
}

const char* const not_trusted = ", who is not this account, root or the folder's owner, in a folder others may write: "
                                "not used";

// Mallory's name as the system's account file gives it, or her number.
std::string mallorys_name() {
  std::ifstream passwd("/etc/passwd");
  const std::string number = std::to_string(mallory.uid);
  for (std::string line; std::getline(passwd, line);) {
    std::istringstream fields(line);
    std::string name, password, uid;
    if (std::getline(fields, name, ':') && std::getline(fields, password, ':') && std::getline(fields, uid, ':') &&
        uid == number)
      return name;
  }
  return number;
}

// Another account's file at a name setup reads or a run replaces, in a
// folder others may write: not used; the owners trusted there, and any
// owner in a folder only its owner may write.
std::vector<Attack> owner_rows() {
  std::vector<Attack> rows;
  for (Program p : {Program::setup, Program::bulletin}) {
    const std::string file = replaced(p);
    const std::string name = "game/" + file;
    const std::string s = suffix(p);
    const bool setup = p == Program::setup;
    struct OpenFolder {
      const char* name;
      std::function<void(const Tree&)> make;
    };
    const OpenFolder open_folders[] = {
        {"AGroupWritableFolder", [](const Tree& t) { t.shared_game(); }},
        {"AStickyFolder", [](const Tree& t) { t.dir("game", 0, 0, 01777); }},
        {"AnAclWritableFolder",
         [](const Tree& t) {
           t.root_game();
           t.acl("game", access_acl, {{user_obj, 7}, {user, 7, mallory.uid}, {group_obj, 5}, {mask, 7}, {other, 5}});
         }},
    };
    for (const OpenFolder& folder : open_folders) {
      rows.push_back({.name = std::string("HerFileIn") + folder.name + s, .program = p,
                      .build = [p, file, setup, make = folder.make](const Tree& t) {
                        make(t);
                        // In a sticky folder the sysop's file has another case,
                        // and hers the exact name, which wins.
                        if (setup) t.file("game/config10.vz", old_of(p), 0, 0, 0600);
                        plain_replaced(p, t, mallory.uid, mallory.gid, 0600);
                      },
                      .status = 13, .message = file + " belongs to " + mallorys_name() + not_trusted,
                      .loads = false});
    }
    // The owners trusted in a folder others may write: the runner, root
    // (PlainFilesInASharedFolder) and the folder's owner.
    rows.push_back({.name = "TheRunnersFileInTheGroupsFolder" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", 0, doors, 0775);
                      plain_replaced(p, t, alice.uid, alice.gid, 0640);
                    },
                    .status = 0, .message = done_of(p), .saved = {name}, .runner = alice});
    rows.push_back({.name = "TheFolderOwnersFileInItsGroupsFolder" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.dir("game", bbs.uid, doors, 0775);
                      plain_replaced(p, t, bbs.uid, doors, 0660);
                    },
                    .status = 0, .message = done_of(p), .saved = {name}});
    // A folder only its owner may write: trusted whoever owns the file.
    rows.push_back({.name = "HerFileInAFolderOnlyItsOwnerMayWrite" + s, .program = p,
                    .build = [p](const Tree& t) {
                      t.root_game();
                      plain_replaced(p, t, mallory.uid, mallory.gid, 0644);
                    },
                    .status = 0, .message = done_of(p), .saved = {name}});
  }
  // The player file holds no secret and decides nothing: used whoever owns it.
  rows.push_back({.name = "HerPlayerFileInTheGroupsFolder", .program = Program::bulletin,
                  .build = [](const Tree& t) {
                    t.shared_game();
                    t.file("game/USERFILE.VZ", players(), mallory.uid, mallory.gid, 0644);
                    t.file("game/VZBG10.TXT", old_of(Program::bulletin), 0, 0, 0644);
                  },
                  .status = 0, .message = bulletin_done, .saved = {"game/VZBG10.TXT"}});
  return rows;
}

// A /proc that lies: a folder of mallory's at /proc/self/fd whose every
// number is a link to a root-only file. Files are opened by their name, and
// the root-only file never.
std::vector<Attack> forged_proc_rows() {
  std::vector<Attack> rows;
  for (Program p : {Program::setup, Program::bulletin}) {
    rows.push_back({.name = "ForgedFdFolder" + suffix(p), .program = p,
                    .build = [p](const Tree& t) {
                      t.root_game();
                      plain_replaced(p, t, 0, 0, 0644);
                      t.dir("vault", 0, 0, 0700);
                      t.file("vault/secret", old_of(p), 0, 0, 0600);
                      t.dir("fds", mallory.uid, mallory.gid, 0755);
                      for (int n = 0; n < 64; ++n)
                        t.link("fds/" + std::to_string(n), t.at("vault/secret"), mallory.uid, mallory.gid);
                    },
                    .status = 0, .message = done_of(p), .saved = {"game/" + replaced(p)},
                    .watched = {"vault/secret"}, .proc = Proc::forged_fd_folder});
  }
  return rows;
}

// Where /proc/self/fd is missing, files are opened by their name after the
// look: plain files work, and a FIFO at the name is still not opened.
std::vector<Attack> no_proc_rows() {
  std::vector<Attack> rows;
  for (Program p : {Program::setup, Program::bulletin}) {
    rows.push_back({.name = "PlainFiles" + suffix(p), .program = p,
                    .build = [p](const Tree& t) {
                      t.shared_game();
                      plain_replaced(p, t, 0, 0, 0644);
                    },
                    .status = 0, .message = done_of(p), .saved = {"game/" + replaced(p)}, .proc = Proc::no_fd_folder});
  }
  rows.push_back({.name = "FifoAtThePlayerFile", .program = Program::bulletin,
                  .build = [](const Tree& t) {
                    t.shared_game();
                    t.fifo("game/USERFILE.VZ");
                  },
                  .status = 0, .message = bulletin_missing, .watched = {"game/USERFILE.VZ"}, .proc = Proc::no_fd_folder});
  return rows;
}

// Devices and FIFOs, at the name or behind a trusted link: never opened.
std::vector<Attack> node_rows() {
  auto make_node = [](const Tree& t, const std::string& rel, bool fifo) {
    if (fifo)
      t.fifo(rel);
    else
      t.device(rel);
  };
  auto trusted_link_to = [make_node](const std::string& name, bool fifo) {
    return [make_node, name, fifo](const Tree& t) {
      t.root_game();
      t.dir("nodes", 0, 0, 0755);
      make_node(t, "nodes/node", fifo);
      t.link("game/" + name, "../nodes/node");
    };
  };
  auto at_the_name = [make_node](const std::string& name, bool fifo) {
    return [make_node, name, fifo](const Tree& t) {
      t.shared_game();
      if (name == "VZBG10.TXT") plain_players(t);
      make_node(t, "game/" + name, fifo);
    };
  };
  std::vector<Attack> rows;
  for (bool fifo : {false, true}) {
    const std::string kind = fifo ? "Fifo" : "Device";
    rows.push_back({.name = "TrustedLinkToA" + kind + "AtThePlayerFile", .program = Program::bulletin,
                    .build = trusted_link_to("USERFILE.VZ", fifo), .status = 0, .message = bulletin_missing,
                    .watched = {"nodes/node"}});
    rows.push_back({.name = "TrustedLinkToA" + kind + "AtTheConfig", .program = Program::setup,
                    .build = trusted_link_to("CONFIG10.VZ", fifo), .status = 0, .message = setup_missing,
                    .loads = false, .watched = {"nodes/node"}});
    rows.push_back({.name = kind + "AtThePlayerFile", .program = Program::bulletin,
                    .build = at_the_name("USERFILE.VZ", fifo), .status = 0, .message = bulletin_missing,
                    .watched = {"game/USERFILE.VZ"}});
    rows.push_back({.name = kind + "AtTheConfig", .program = Program::setup, .build = at_the_name("CONFIG10.VZ", fifo),
                    .status = 0, .message = setup_missing, .loads = false, .watched = {"game/CONFIG10.VZ"}});
    rows.push_back({.name = kind + "AtTheBulletin", .program = Program::bulletin,
                    .build = at_the_name("VZBG10.TXT", fifo), .status = 13, .message = refused,
                    .watched = {"game/VZBG10.TXT"}});
  }
  return rows;
}

// Mallory swaps root's CONFIG10.VZ between setup's load and its save.
std::vector<Attack> swap_rows() {
  auto secret_config = [](const Tree& t) {
    t.shared_game();
    t.file("game/CONFIG10.VZ", old_of(Program::setup), 0, 0, 0600);
    t.dir("data", 0, 0, 0755);
    t.file("data/target", "root's own file\n", 0, 0, 0644);
  };
  return {
      // Her file in place of the one loaded: not replaced, so she neither
      // reads the passwords nor owns the saved file.
      {.name = "EmptyFileOfHersBetweenLoadAndSave", .program = Program::setup, .build = secret_config, .status = 13,
       .message = refused,
       .expect = [](const Tree&, Snapshot& s) {
         s["game/CONFIG10.VZ"] = Entry{.kind = "file", .mode = 0666, .uid = mallory.uid, .gid = mallory.gid};
       },
       .between = [](const Tree& t) {
         const std::string path = t.at("game/CONFIG10.VZ");
         as_mallory("swap the file", [&] {
           if (unlink(path.c_str()) != 0) return errno;
           const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
           if (fd < 0) return errno;
           const int err = errno_of(fchmod(fd, 0666));
           close(fd);
           return err;
         });
       }},
      {.name = "LinkOfHersBetweenLoadAndSave", .program = Program::setup, .build = secret_config, .status = 13,
       .message = refused,
       .expect = [](const Tree&, Snapshot& s) {
         s["game/CONFIG10.VZ"] = Entry{.kind = "link", .mode = 0777, .uid = mallory.uid, .gid = mallory.gid,
                                       .data = "../data/target"};
       },
       .between = [](const Tree& t) {
         const std::string path = t.at("game/CONFIG10.VZ");
         as_mallory("swap the file", [&] {
           if (unlink(path.c_str()) != 0) return errno;
           return errno_of(symlink("../data/target", path.c_str()));
         });
       }},
      // The sysop's own file put in place of the one loaded (an editor's
      // save, a copy from a backup): not replaced, with a reason.
      {.name = "SysopsOtherFileBetweenLoadAndSave", .program = Program::setup, .build = secret_config, .status = 13,
       .message = "setup: CONFIG10.VZ is no longer the file loaded: another file took its name: nothing saved (run "
                  "setup again to edit the file now there)",
       .expect = [](const Tree&, Snapshot& s) { s["game/CONFIG10.VZ"].data = "the sysop's edit\r\n"; },
       .between = [](const Tree& t) {
         const std::string path = t.at("game/CONFIG10.VZ");
         write_file(path + ".new", "the sysop's edit\r\n");
         if (chmod((path + ".new").c_str(), 0600) != 0 || rename((path + ".new").c_str(), path.c_str()) != 0)
           fail("put the edit in place");
       }},
      // The sysop narrows the file's access while setup runs (chmod 600,
      // setfacl -b): the saved file has it as it is at the save.
      {.name = "AccessNarrowedBetweenLoadAndSave", .program = Program::setup,
       .build = [](const Tree& t) {
         t.shared_game();
         t.file("game/CONFIG10.VZ", old_of(Program::setup), 0, 0, 0644);
         t.acl("game/CONFIG10.VZ", access_acl, {{user_obj, 6}, {user, 4, mallory.uid}, {group_obj, 4}, {mask, 4}, {other, 4}});
       },
       .status = 0, .message = setup_done, .saved = {"game/CONFIG10.VZ"},
       .expect = [](const Tree&, Snapshot& s) {
         s["game/CONFIG10.VZ"].mode = 0600;
         s["game/CONFIG10.VZ"].acl = "";
       },
       .check = [](const Tree& t) { mallory_cannot_read(t, "game/CONFIG10.VZ"); },
       .between = [](const Tree& t) {
         const std::string path = t.at("game/CONFIG10.VZ");
         if (removexattr(path.c_str(), access_acl) != 0 || chmod(path.c_str(), 0600) != 0) fail("narrow the access");
       }},
  };
}

std::string attack_name(const ::testing::TestParamInfo<Attack>& info) { return info.param.name; }

class Attacks : public ::testing::TestWithParam<Attack> {};

TEST_P(Attacks, EndAsTheRowSays) {
  if (geteuid() != 0) GTEST_SKIP() << needs_root;
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  const Attack& a = GetParam();
  const SaveCase& c = case_of(a.program);
  Tree t;
  a.build(t);
  const Snapshot before = snapshot(t.top.path);  // which reads the regular files, before the watch
  OpenWatch watch;
  for (const std::string& rel : a.watched) watch.add(t.at(rel));

  Folder aside;
  ChildOptions options{.input = a.program == Program::setup ? c.input : "", .timeout = timeout, .account = a.runner,
                       .mounts = mounts_for(a.proc, aside, t.at("fds"))};
  if (!options.mounts.empty() && !test_support::own_mounts_possible()) GTEST_SKIP() << test_support::own_mounts_needed;
  if (a.between) {
    options.wait_for = setup_title;
    options.before_input = [&] { a.between(t); };
  }
  const ChildResult run = run_child(c.program, t.game(), options);
  const std::set<std::string> opened = watch.opened();
  const Snapshot after = snapshot(t.top.path);

  if (run.timed_out) {
    ADD_FAILURE() << "still running after " << timeout.count() << " s, killed; output so far:\n" << run.output;
  } else {
    const bool status_ok = run.exited && run.status == a.status;
    EXPECT_TRUE(status_ok) << describe(run) << ", expected exit " << a.status << "; output:\n" << run.output;
    const std::string shown = status_ok ? ":\n" + run.output : "";
    EXPECT_NE(run.output.find(a.message), std::string::npos) << "no \"" << a.message << "\" in the output" << shown;
    const std::optional<int> error = reported_error(run.output);
    EXPECT_EQ(error, a.status == 13 ? std::optional<int>(13) : std::nullopt) << "the run-time error reported" << shown;
    if (a.program == Program::setup) {
      EXPECT_EQ(run.output.find(setup_title) != std::string::npos, a.loads)
          << (a.loads ? "the title never showed" : "the title showed: the file loaded") << shown;
    }
  }
  for (const std::string& rel : a.watched) EXPECT_FALSE(opened.contains(t.at(rel))) << rel << " was opened";

  Snapshot expected = before;
  for (const std::string& rel : a.saved) {
    ASSERT_TRUE(expected.contains(rel)) << rel << " was not there before the run";
    expected[rel].kind = "file";
    expected[rel].data = c.new_content;
  }
  if (a.expect) a.expect(t, expected);
  EXPECT_EQ(differences(expected, after), "");
  if (a.check) a.check(t);

  // The watch sees an open when there is one.
  for (const std::string& rel : a.watched) {
    const int fd = open(t.at(rel).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << rel << ": " << std::strerror(errno);
    close(fd);
    EXPECT_TRUE(watch.opened().contains(t.at(rel))) << "the watch on " << rel << " missed an open";
  }
}

INSTANTIATE_TEST_SUITE_P(Links, Attacks, ::testing::ValuesIn(link_rows()), attack_name);
INSTANTIATE_TEST_SUITE_P(Nodes, Attacks, ::testing::ValuesIn(node_rows()), attack_name);
INSTANTIATE_TEST_SUITE_P(Swaps, Attacks, ::testing::ValuesIn(swap_rows()), attack_name);
INSTANTIATE_TEST_SUITE_P(Replacements, Attacks, ::testing::ValuesIn(replacement_rows()), attack_name);
INSTANTIATE_TEST_SUITE_P(HardLinks, Attacks, ::testing::ValuesIn(hard_link_rows()), attack_name);
INSTANTIATE_TEST_SUITE_P(WithoutProc, Attacks, ::testing::ValuesIn(no_proc_rows()), attack_name);
INSTANTIATE_TEST_SUITE_P(SingleNames, Attacks, ::testing::ValuesIn(single_name_rows()), attack_name);
INSTANTIATE_TEST_SUITE_P(Owners, Attacks, ::testing::ValuesIn(owner_rows()), attack_name);
INSTANTIATE_TEST_SUITE_P(ForgedProc, Attacks, ::testing::ValuesIn(forged_proc_rows()), attack_name);

// ---- Swaps while a run looks at a name --------------------------------------

// Mallory's loop, as her in a forked child until it is killed: the name
// swapped (RENAME_EXCHANGE) with each of the others and back, in turn. A
// bulletin put in place while her FIFO stood at its name takes the name from
// the FIFO, which she then puts back from its second name, "NAME.keep".
[[noreturn]] void swap_forever(const std::string& game, const char* name, const std::vector<const char*>& others) {
  if (!test_support::become(mallory)) _exit(126);
  const int dir = open(game.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) _exit(125);
  for (;;) {
    for (const char* other : others) {
      renameat2(dir, name, dir, other, RENAME_EXCHANGE);
      renameat2(dir, name, dir, other, RENAME_EXCHANGE);
      struct stat st;
      if (fstatat(dir, other, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode)) {
        const std::string keep = std::string(other) + ".keep";
        linkat(dir, keep.c_str(), dir, "new", 0);
        renameat(dir, "new", dir, other);
      }
    }
  }
}

// Root's runs while mallory swaps: whatever a run finds at a name, it
// opens neither FIFO nor the root-only file behind her link, waits for
// nothing, and ends as a run ends (done, "not found", or refused).
TEST(SwapsDuringTheLook, NeverOpenAFifoOrTheFileBehindAForeignLink) {
  if (geteuid() != 0) GTEST_SKIP() << needs_root;
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  Tree t;
  t.shared_game();
  plain_replaced(Program::bulletin, t, 0, 0, 0644);
  t.dir("vault", 0, 0, 0700);
  t.file("vault/USERFILE.VZ", players(), 0, 0, 0600);
  const std::string game = t.game();
  as_mallory("make her FIFOs and link", [&] {
    for (const char* fifo : {"fifo.in", "fifo.out"}) {
      const std::string path = game + "/" + fifo;
      if (mkfifo(path.c_str(), 0666) != 0 || link(path.c_str(), (path + ".keep").c_str()) != 0) return errno;
    }
    const std::string link = game + "/link.in";
    if (symlink("../vault/USERFILE.VZ", link.c_str()) != 0) return errno;
    return errno_of(linkat(AT_FDCWD, link.c_str(), AT_FDCWD, (link + ".keep").c_str(), 0));
  });
  // With a reader on it, an open of the bulletin's FIFO for writing succeeds.
  const int reader = open(t.at("game/fifo.out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  const std::map<std::string, std::string> never = {
      {"game/fifo.in.keep", "the FIFO swapped with the player file"},
      {"game/fifo.out.keep", "the FIFO swapped with the bulletin"},
      {"vault/USERFILE.VZ", "the root-only file behind the link swapped with the player file"}};
  const std::string secret = read_file(t.at("vault/USERFILE.VZ")).value_or("");
  OpenWatch watch;
  for (const auto& [rel, what] : never) watch.add(t.at(rel));

  // One racer for each name, so that each is swapped all the time.
  std::vector<pid_t> racers;
  for (const auto& [name, others] : {std::pair<const char*, std::vector<const char*>>{"USERFILE.VZ", {"fifo.in", "link.in"}},
                                     {"VZBG10.TXT", {"fifo.out"}}}) {
    const pid_t racer = fork();
    ASSERT_GE(racer, 0);
    if (racer == 0) swap_forever(game, name, others);
    racers.push_back(racer);
  }
  // As many runs as a few seconds allow, up to 600.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int runs = 0;
  std::map<std::string, int> runs_opening;
  std::map<std::string, int> ends;
  for (; runs < 600 && std::chrono::steady_clock::now() < until; ++runs) {
    const ChildResult run = run_child(case_of(Program::bulletin).program, game, {.timeout = timeout});
    const bool missing = run.output.find(bulletin_missing) != std::string::npos;
    const bool refusal = run.output.find(refused) != std::string::npos;
    const bool done = run.output.find(bulletin_done) != std::string::npos;
    const std::string end = !run.exited || refusal != (run.status == 13) ? describe(run)
                            : refusal                                     ? "refused"
                            : missing                                     ? "not found"
                            : done && run.status == 0                     ? "done"
                                                                          : describe(run);
    if (end != "refused" && end != "not found" && end != "done")
      ADD_FAILURE() << "run " << runs << ": " << end << "\n" << run.output;
    ++ends[end];
    for (const std::string& path : watch.opened()) ++runs_opening[path];
    if (run.timed_out) break;
  }
  for (pid_t racer : racers) {
    kill(racer, SIGKILL);
    waitpid(racer, nullptr, 0);
  }
  std::printf("%d runs:", runs);
  for (const auto& [end, count] : ends) std::printf(" %s %d,", end.c_str(), count);
  std::printf("\n");
  for (const auto& [rel, what] : never)
    EXPECT_EQ(runs_opening[t.at(rel)], 0) << what << " was opened in " << runs_opening[t.at(rel)] << " of " << runs
                                          << " runs";
  EXPECT_GT(ends["done"], 0) << "no run made a bulletin";
  EXPECT_EQ(read_file(t.at("vault/USERFILE.VZ")), secret);

  // The watch sees an open when there is one.
  for (const auto& [rel, what] : never) {
    const int fd = open(t.at(rel).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << rel << ": " << std::strerror(errno);
    close(fd);
    EXPECT_TRUE(watch.opened().contains(t.at(rel))) << "the watch on " << rel << " missed an open";
  }
  close(reader);
}

// ---- Standard descriptors closed at start ----------------------------------

struct ClosedCase {
  const char* name;
  Program program;
  std::vector<int> closed;
  int status;
  bool saves;              // the replaced file ends holding the new content
  bool disk_full = false;  // the temporary's first write finds the disk full
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptors, AreOpenedOnTheNullDevice) {
  const ClosedCase& row = GetParam();
  const SaveCase& c = case_of(row.program);
  Folder folder;
  prepare(c, folder);
  // setup's keys would save, but it reads none: it meets the end of its input.
  // A failed run's reason line, with nowhere to go, lands in no file.
  const std::vector<std::string> env =
      row.disk_full ? shim_env("match=" + c.temp_match + ";op=write;nth=1;errno=" + std::to_string(ENOSPC))
                    : std::vector<std::string>{};
  const ChildResult run =
      run_child(c.program, folder.path, {.input = c.input, .env = env, .timeout = timeout, .closed = row.closed});
  EXPECT_FALSE(run.timed_out) << "still running after " << timeout.count() << " s, killed; output:\n" << run.output;
  EXPECT_TRUE(run.exited && run.status == row.status) << describe(run) << ", expected exit " << row.status
                                                      << "; output:\n" << run.output;
  EXPECT_EQ(row.saves ? check_saved(c, folder) : check_untouched(c, folder), "");
}

INSTANTIATE_TEST_SUITE_P(
    StandardDescriptors, ClosedDescriptors,
    ::testing::Values(ClosedCase{"SetupWithoutInput", Program::setup, {0}, 255, false},
                      ClosedCase{"BulletinWithoutOutput", Program::bulletin, {1}, 0, true},
                      ClosedCase{"BulletinWithoutOutputOrErrors", Program::bulletin, {1, 2}, 0, true},
                      ClosedCase{"BulletinWithoutErrorsOnAFullDisk", Program::bulletin, {2}, 101, false, true},
                      ClosedCase{"SetupWithoutErrorsOnAFullDisk", Program::setup, {2}, 101, false, true}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

// ---- Runs killed in the middle of a save -----------------------------------

std::vector<std::string> temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : entries_of(folder))
    if (n.rfind(".CONFIG10.VZ.", 0) == 0) names.push_back(n);
  return names;
}

// ---- Runs stopped in the middle of a save --------------------------------

struct StoppedRun {
  ChildResult run;
  bool stopped = false;  // it came to the call and waited there
};

// Runs program in game with the shim stopping it at its first call of op on
// the files whose names hold match; while it waits there, act runs, then the
// program goes on.
StoppedRun run_stopped_at(const std::string& program, const std::string& game, const std::string& match,
                          const std::string& op, ChildOptions options, const std::function<void()>& act) {
  const std::string log = game + ".shim.log";
  const std::string go = game + ".go";
  options.env = shim_env("match=" + match + ";stop=" + op + ";go=" + go + ";log=" + log);
  options.timeout = timeout;
  StoppedRun result;
  options.while_running = [&](pid_t) {
    if (read_file(log).value_or("").find("stop ") == std::string::npos) return false;
    result.stopped = true;
    act();
    write_file(go, "");
    return true;
  };
  result.run = run_child(program, game, options);
  std::remove(log.c_str());
  std::remove(go.c_str());
  return result;
}

// Puts a new file holding bytes at path, in place of the one there: 0 or
// the error met.
int put_file(const std::string& path, std::string_view bytes) {
  if (unlink(path.c_str()) != 0) return errno;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const bool whole = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return whole ? 0 : EIO;
}

// Between the create of its temporary file and its lock, another run's
// clean-up may take the file for a stale one and remove it, and another file
// may come to that name: the sysop's own in the sysop's folder, or mallory's
// in a game folder she may write while root saves. setup sees that the name
// no longer holds its file and makes another, so that what it puts in place
// is its own, and the other file stays as it is.
class TemporaryRace : public ::testing::TestWithParam<bool> {};

TEST_P(TemporaryRace, AFileSwappedInBeforeTheLockIsNotTakenForTheRunsOwn) {
  const bool mallory_swaps = GetParam();
  if (mallory_swaps && geteuid() != 0) GTEST_SKIP() << needs_root;
  if (mallory_swaps && !test_support::hard_links_protected_here())
    GTEST_SKIP() << test_support::hard_links_protection_needed;
  const SaveCase& c = case_of(Program::setup);
  Tree t;
  if (mallory_swaps)
    t.shared_game();
  else
    t.dir("game", geteuid(), getegid(), 0755);
  t.file("game/CONFIG10.VZ", c.old_content, geteuid(), getegid(), 0644);
  const std::string other = "another's\r\n";
  std::vector<std::string> swapped;
  const StoppedRun stopped = run_stopped_at(c.program, t.game(), ".CONFIG10.VZ.", "flock", {.input = c.input}, [&] {
    swapped = temporaries(t.game());
    for (const std::string& name : swapped) {
      const std::string path = t.game() + "/" + name;
      if (mallory_swaps)
        as_mallory("put her file at the temporary's name", [&] { return put_file(path, other); });
      else if (put_file(path, other) != 0)
        fail("put a file at the temporary's name");
    }
  });
  const ChildResult& run = stopped.run;
  ASSERT_TRUE(stopped.stopped) << describe(run) << ": never stopped at its temporary's lock; output:\n" << run.output;
  ASSERT_EQ(swapped.size(), 1u) << "temporaries of the stopped run";
  EXPECT_TRUE(run.exited && run.status == 0) << describe(run) << "\n" << run.output;
  EXPECT_EQ(read_file(t.at("game/CONFIG10.VZ")), c.new_content);
  EXPECT_EQ(read_file(t.game() + "/" + swapped[0]), other);
  EXPECT_EQ(unexpected_entries(t.game(), {"CONFIG10.VZ", swapped[0]}), "");
}

INSTANTIATE_TEST_SUITE_P(Swappers, TemporaryRace, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "MalloryInASharedFolder" : "TheSysopsOwnFolder");
                         });

// Mallory, who may write the folder, moves the temporary file aside just
// before its rename and puts a file of hers at its name: the rename puts hers
// in place. The run sees that the name does not hold the file it wrote and
// ends with a run-time error and its reason, never with success.
class SwapBeforeTheRename : public ::testing::TestWithParam<Program> {};

TEST_P(SwapBeforeTheRename, EndsWithARunTimeErrorAndItsReason) {
  if (geteuid() != 0) GTEST_SKIP() << needs_root;
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  const Program p = GetParam();
  const SaveCase& c = case_of(p);
  Tree t;
  t.shared_game();
  plain_replaced(p, t, 0, 0, 0600);
  const std::string hers = "her file\n";
  bool swapped = false;
  const StoppedRun stopped = run_stopped_at(c.program, t.game(), c.temp_match, "rename", {.input = c.input}, [&] {
    for (const std::string& name : entries_of(t.game())) {
      if (name.find(c.temp_match) == std::string::npos) continue;
      const std::string path = t.game() + "/" + name;
      as_mallory("swap the temporary", [&] {
        if (rename(path.c_str(), (t.game() + "/aside").c_str()) != 0) return errno;
        write_file(path, hers);
        return 0;
      });
      swapped = true;
    }
  });
  const ChildResult& run = stopped.run;
  ASSERT_TRUE(stopped.stopped && swapped) << describe(run) << ": never stopped at the rename:\n" << run.output;
  EXPECT_TRUE(run.exited && run.status == 13) << describe(run) << "\n" << run.output;
  EXPECT_EQ(reported_error(run.output), std::optional<int>(13)) << run.output;
  if (p == Program::setup) {
    EXPECT_EQ(run.output.find(setup_done), std::string::npos) << run.output;
  }
  const std::string reason = std::string(p == Program::setup ? "setup: " : "bulletin: ") + c.replaced +
                             " holds another file than the one written: someone who may write its folder put it "
                             "there (check it before the game reads it; chmod go-w on the folder keeps others out)\n";
  EXPECT_TRUE(run.output.ends_with(reason)) << run.output;
  EXPECT_EQ(read_file(t.at("game/" + c.replaced)), hers);
}

INSTANTIATE_TEST_SUITE_P(Programs, SwapBeforeTheRename, ::testing::Values(Program::setup, Program::bulletin),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param == Program::setup ? "setup" : "bulletin");
                         });

// The shim stops setup at a call on its temporary file until go exists.
struct Stop {
  const char* name;
  const char* op;
};

void PrintTo(const Stop& s, std::ostream* os) { *os << s.name; }

class KilledSave : public ::testing::TestWithParam<Stop> {};

TEST_P(KilledSave, LeavesATemporaryThatTheNextLoadRemoves) {
  if (geteuid() != 0) GTEST_SKIP() << needs_root;
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  const SaveCase& c = case_of(Program::setup);
  Tree t;
  t.shared_game();
  t.file("game/CONFIG10.VZ", c.old_content, 0, 0, 0644);
  const std::string log = t.at("shim.log");
  std::vector<std::string> seen;
  const ChildResult killed = run_child(
      c.program, t.game(),
      {.input = c.input, .env = shim_env(std::string("match=.CONFIG10.VZ.;stop=") + GetParam().op + ";go=" +
                                         t.at("never") + ";log=" + log),
       .timeout = timeout,
       .while_running = [&](pid_t pid) {
         if (read_file(log).value_or("").find("stop ") == std::string::npos) return false;
         seen = temporaries(t.game());
         kill(pid, SIGKILL);
         return true;
       }});
  ASSERT_TRUE(killed.signalled && killed.signal == SIGKILL)
      << describe(killed) << ": not stopped at its temporary's " << GetParam().op << "; log:\n"
      << read_file(log).value_or("(none)") << "\noutput:\n" << killed.output;
  EXPECT_EQ(seen.size(), 1u) << "temporaries while stopped";
  EXPECT_EQ(read_file(t.at("game/CONFIG10.VZ")), c.old_content);

  // A run that only loads and meets the end of its input.
  const ChildResult next = run_child(c.program, t.game(), {.timeout = timeout});
  EXPECT_TRUE(next.exited && next.status == 255) << describe(next) << "\n" << next.output;
  EXPECT_EQ(unexpected_entries(t.game(), {"CONFIG10.VZ"}), "");
  EXPECT_EQ(read_file(t.at("game/CONFIG10.VZ")), c.old_content);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, KilledSave,
                         ::testing::Values(Stop{"AtItsFirstWrite", "write"}, Stop{"AtItsSync", "fsync"},
                                           Stop{"AtItsRename", "rename"}),
                         [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

// A second setup loads and saves while the first is stopped in its save:
// the first one's temporary stays while it lives, and its save comes last.
TEST(SecondSetup, LeavesTheLiveTemporaryOfAnotherAlone) {
  if (geteuid() != 0) GTEST_SKIP() << needs_root;
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  const SaveCase& c = case_of(Program::setup);
  Tree t;
  t.shared_game();
  t.file("game/CONFIG10.VZ", c.old_content, 0, 0, 0644);
  Config second = sample_record();
  second.new_users_validated = "Y";
  second.complex_name = "Other Hall";

  std::vector<std::string> live;
  ChildResult other;
  std::optional<std::string> between_saves;
  bool live_stayed = false;
  const StoppedRun stopped = run_stopped_at(c.program, t.game(), ".CONFIG10.VZ.", "fsync", {.input = c.input}, [&] {
    live = temporaries(t.game());
    other = run_child(c.program, t.game(), {.input = "x46Other Hall\r00", .timeout = timeout});
    between_saves = read_file(t.at("game/CONFIG10.VZ"));
    live_stayed = !live.empty() && temporaries(t.game()) == live;
  });
  const ChildResult& first = stopped.run;
  ASSERT_TRUE(stopped.stopped) << describe(first) << ": never stopped at its temporary's sync; output:\n" << first.output;
  EXPECT_EQ(live.size(), 1u) << "temporaries of the stopped run";
  EXPECT_TRUE(other.exited && other.status == 0) << "second setup: " << describe(other) << "\n" << other.output;
  EXPECT_EQ(between_saves, config_file_of(second)) << "the second setup's save";
  EXPECT_TRUE(live_stayed) << "the live temporary went while its setup was stopped";
  EXPECT_TRUE(first.exited && first.status == 0) << describe(first) << "\n" << first.output;
  EXPECT_EQ(read_file(t.at("game/CONFIG10.VZ")), c.new_content) << "the first setup's save";
  EXPECT_EQ(unexpected_entries(t.game(), {"CONFIG10.VZ"}), "");
}

// With --ansi (and --html), between the rename of the file before it and
// the start of VZBG10.ASC, VZBG10.ANS or VZBG10.HTM, mallory (who may write
// the game folder) puts a link of hers to a file only root may change at
// its name. The link is not followed: the run ends with 13, the files
// before it are the new ones, the target untouched.
TEST(OtherFormRace, ALinkPlantedAfterTheFileBeforeIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << needs_root;
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  for (const SaveCase* form : other_forms()) {
    const SaveCase& c = *form;
    SCOPED_TRACE(c.replaced);
    Tree t;
    t.shared_game();
    t.dir("secret", 0, 0, 0755);
    t.file("secret/target", "root's own\r\n", 0, 0, 0644);
    t.file("game/USERFILE.VZ", players(), 0, 0, 0644);
    std::vector<std::string> names = {"USERFILE.VZ", c.replaced};
    for (const SaveCase::Earlier& earlier : c.written_first) {
      t.file("game/" + earlier.name, earlier.old_content, 0, 0, 0644);
      names.push_back(earlier.name);
    }
    t.file("game/" + c.replaced, c.old_content, 0, 0, 0644);
    const std::string planted_at = t.at("game/" + c.replaced);
    bool planted = false;
    const StoppedRun stopped =
        run_stopped_at(c.program, t.game(), "." + c.written_first.back().name + ".", "rename", {.args = c.args}, [&] {
          as_mallory("plant the link", [&] {
            if (unlink(planted_at.c_str()) != 0) return errno;
            return errno_of(symlink("../secret/target", planted_at.c_str()));
          });
          planted = true;
        });
    const ChildResult& run = stopped.run;
    ASSERT_TRUE(planted) << describe(run) << ": never stopped at the rename before:\n" << run.output;
    EXPECT_TRUE(run.exited && run.status == 13) << describe(run) << "\n" << run.output;
    EXPECT_EQ(reported_error(run.output), std::optional<int>(13)) << run.output;
    for (const SaveCase::Earlier& earlier : c.written_first)
      EXPECT_EQ(read_file(t.at("game/" + earlier.name)), earlier.new_content) << earlier.name;
    EXPECT_EQ(read_file(t.at("secret/target")), "root's own\r\n");
    struct stat link_info {};
    ASSERT_EQ(lstat(planted_at.c_str(), &link_info), 0);
    EXPECT_TRUE(S_ISLNK(link_info.st_mode));
    EXPECT_EQ(link_info.st_uid, mallory.uid);
    EXPECT_EQ(unexpected_entries(t.game(), names), "");
  }
}

}  // namespace
}  // namespace reliability

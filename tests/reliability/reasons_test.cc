// Why a run failed: after the run-time error report on standard output,
// one line of reason on standard error, "PROGRAM: what happened"; a good
// run and a run that ends with a missing-file message write nothing there.
// And what stands at the name of the file a program reads (USERFILE.VZ,
// CONFIG10.VZ): nothing usable there (nothing, a folder, a FIFO, a link to
// nothing) is the missing answer; a file that cannot be opened, or a link
// that may not be followed, is refused with error 013. No failed run
// changes anything in the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "folder_snapshot.h"
#include "reliability_support.h"
#include "save_faults.h"
#include "tests/support/accounts.h"

namespace reliability {
namespace {

using test_support::Account;

constexpr std::chrono::seconds timeout{10};
const char* const refused = "Runtime error 013 at 0000:0000.";

bool is_root() { return geteuid() == 0; }

void expect_ok(int result, const std::string& what) { ASSERT_EQ(result, 0) << what << ": " << std::strerror(errno); }

// ---- The two programs ----------------------------------------------------

struct Program {
  std::string name;     // as it names itself: the last part of its path
  const SaveCase* files;
  std::string read;     // the file it reads first
  std::string missing;  // its answer when that file is not there
};

Program setup_program() {
  return {"setup", &setup_files(), "CONFIG10.VZ",
          "CONFIG10.VZ not found in current directory.  Copy from original diskette."};
}

Program bulletin_program() { return {"bulletin", &bulletin_files(), "USERFILE.VZ", "Can't find USERFILE.VZ!"}; }

Program program_named(const std::string& name) { return name == "setup" ? setup_program() : bulletin_program(); }

// The game's files in a folder any account may enter; *read_content gets
// what the program's first file holds.
void prepare_folder(const Program& p, const Folder& folder, std::string* read_content = nullptr) {
  ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0) << std::strerror(errno);
  prepare(*p.files, folder);
  if (read_content != nullptr) *read_content = read_file(folder.file(p.read)).value_or("");
}

// ---- What stands at the name of the file read ------------------------------

struct Standing {
  const char* name;
  // Puts it at the name in the folder; content is what the file held.
  std::function<void(const Folder&, const std::string& name, const std::string& content)> build;
  bool needs_root;
  std::optional<Account> runner;  // who runs the program; the test's own user when empty
  int status;                     // 0: the missing answer; 13: refused
  const char* reason;             // after "PROGRAM: NAME" on standard error; none with status 0
};

void PrintTo(const Standing& s, std::ostream* os) { *os << s.name; }

// The file itself in DATA, reached through a link of root's at the name.
void linked(const Folder& folder, const std::string& name, const std::string& content) {
  write_file(folder.file("DATA"), content);
  expect_ok(symlink("DATA", folder.file(name).c_str()), "symlink");
}

const Standing standings[] = {
    {"Nothing", [](const Folder&, const std::string&, const std::string&) {}, false, {}, 0, ""},
    {"Folder",
     [](const Folder& f, const std::string& name, const std::string&) { expect_ok(mkdir(f.file(name).c_str(), 0755), "mkdir"); },
     false, {}, 0, ""},
    {"Fifo",
     [](const Folder& f, const std::string& name, const std::string&) { expect_ok(mkfifo(f.file(name).c_str(), 0644), "mkfifo"); },
     false, {}, 0, ""},
    {"LinkToNothing",
     [](const Folder& f, const std::string& name, const std::string&) { expect_ok(symlink("GONE", f.file(name).c_str()), "symlink"); },
     false, {}, 0, ""},
    // Root's file that only root may read, and the program run by a member
    // of the game's group.
    {"UnreadableFile",
     [](const Folder& f, const std::string& name, const std::string& content) {
       write_file(f.file(name), content);
       expect_ok(chmod(f.file(name).c_str(), 0600), "chmod");
       EXPECT_EQ(test_support::open_error_as(test_support::alice, f.file(name), O_RDONLY), EACCES);
     },
     true, test_support::alice, 13, ": Permission denied"},
    // Another account's link in a folder only root writes.
    {"LinkOfAnotherUser",
     [](const Folder& f, const std::string& name, const std::string& content) {
       linked(f, name, content);
       expect_ok(lchown(f.file(name).c_str(), 65534, 65534), "lchown");
     },
     true, {}, 13, " is a link of another user's: not followed"},
    // Root's link in a folder the group may write.
    {"LinkInAFolderTheGroupMayChange",
     [](const Folder& f, const std::string& name, const std::string& content) {
       linked(f, name, content);
       expect_ok(chown(f.path.c_str(), 0, 65534), "chown");
       expect_ok(chmod(f.path.c_str(), 0775), "chmod");
     },
     true, {}, 13, " is a link in a folder others can change: not followed"},
    // Root's link in a folder everyone may write.
    {"LinkInAFolderOthersMayChange",
     [](const Folder& f, const std::string& name, const std::string& content) {
       linked(f, name, content);
       expect_ok(chmod(f.path.c_str(), 0777), "chmod");
     },
     true, {}, 13, " is a link in a folder others can change: not followed"},
};

class FileRead : public ::testing::TestWithParam<std::tuple<std::string, Standing>> {};

TEST_P(FileRead, IsMissingOrRefusedAsItStands) {
  const Program p = program_named(std::get<0>(GetParam()));
  const Standing& s = std::get<1>(GetParam());
  if (s.needs_root && !is_root()) GTEST_SKIP() << s.name << " needs root (other accounts' files and links)";
  Folder folder;
  std::string content;
  ASSERT_NO_FATAL_FAILURE(prepare_folder(p, folder, &content));
  ASSERT_EQ(unlink(folder.file(p.read).c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(s.build(folder, p.read, content));
  const Snapshot before = snapshot(folder.path);
  const ChildResult run = run_child(p.files->program, folder.path,
                                    {.input = p.files->input, .timeout = timeout, .error_apart = true, .account = s.runner});
  ASSERT_FALSE(run.timed_out) << "still running after " << timeout.count() << " s (waiting on a FIFO?):\n" << run.output;
  ASSERT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, s.status) << run.output;
  if (s.status == 0) {
    EXPECT_NE(run.output.find(p.missing), std::string::npos) << run.output;
    EXPECT_EQ(reported_error(run.output), std::nullopt) << run.output;
    EXPECT_EQ(run.error, "");
  } else {
    EXPECT_EQ(reported_error(run.output), std::optional<int>(13)) << run.output;
    EXPECT_NE(run.output.find(refused), std::string::npos) << run.output;
    EXPECT_EQ(run.error, p.name + ": " + p.read + s.reason + "\n");
  }
  std::printf("%s, %s: exit %d, standard error \"%s\"\n", p.name.c_str(), s.name, run.status, escaped(run.error).c_str());
  EXPECT_EQ(differences(before, snapshot(folder.path)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, FileRead,
                         ::testing::Combine(::testing::Values("bulletin", "setup"), ::testing::ValuesIn(standings)),
                         [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param).name; });

// ---- One line of reason for every run-time error ---------------------------

struct Failing {
  const char* name;
  const char* program;
  // Changes the folder the program runs in from its usual files.
  std::function<void(const Folder&)> change{};
  std::string keys{};             // setup: the keys instead of "x0"
  std::vector<std::string> env{};  // the fault shim's settings, for example
  bool output_full = false;        // standard output is /dev/full
  bool needs_root = false;
  std::optional<Account> runner{};
  int status = 0;
  std::string reason{};            // the line on standard error, without its line end
};

void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }

void player_file_of(const Folder& f, std::size_t bytes) {
  write_file(f.file("USERFILE.VZ"), read_file(f.file("USERFILE.VZ")).value_or("").substr(0, bytes));
  ASSERT_EQ(read_file(f.file("USERFILE.VZ")).value_or("").size(), bytes);
}

void replace_by(const Folder& f, const std::string& name, const std::function<int(const std::string&)>& make) {
  ASSERT_EQ(unlink(f.file(name).c_str()), 0);
  expect_ok(make(f.file(name)), "making " + name);
}

// The file read-only to its owner alice, in a folder of the game's group.
void owners_read_only_file(const Folder& f, const std::string& name) {
  expect_ok(chown(f.path.c_str(), 0, test_support::doors), "chown");
  expect_ok(chmod(f.path.c_str(), 0775), "chmod");
  expect_ok(chown(f.file(name).c_str(), test_support::alice.uid, test_support::alice.gid), "chown");
  expect_ok(chmod(f.file(name).c_str(), 0444), "chmod");
}

// The file alice's own, in a folder of root's that only root may write.
void own_file_in_roots_folder(const Folder& f, const std::string& name) {
  expect_ok(chmod(f.path.c_str(), 0755), "chmod");
  expect_ok(chown(f.file(name).c_str(), test_support::alice.uid, test_support::alice.gid), "chown");
  expect_ok(chmod(f.file(name).c_str(), 0644), "chmod");
}

// The configuration file with line `index` (from 0) replaced.
void config_line(const Folder& f, std::size_t index, const std::string& text) {
  Config c = sample_record();
  std::string file = config_file_of(c);
  std::size_t at = 0;
  for (std::size_t i = 0; i < index; ++i) at = file.find("\r\n", at) + 2;
  file.replace(at, file.find("\r\n", at) - at, text);
  write_file(f.file("CONFIG10.VZ"), file);
}

const Failing failings[] = {
    {.name = "PlayerFileOneByteShort", .program = "bulletin",
     .change = [](const Folder& f) { player_file_of(f, 35199); }, .status = 100,
     .reason = "bulletin: USERFILE.VZ holds 199 of the 200 records it needs"},
    {.name = "EmptyPlayerFile", .program = "bulletin", .change = [](const Folder& f) { player_file_of(f, 0); },
     .status = 100, .reason = "bulletin: USERFILE.VZ holds 0 of the 200 records it needs"},
    {.name = "PlayerFileOfOneRecordAndABit", .program = "bulletin",
     .change = [](const Folder& f) { player_file_of(f, 200); }, .status = 100,
     .reason = "bulletin: USERFILE.VZ holds 1 of the 200 records it needs"},
    // Read-only is refused even by root, who could write it.
    {.name = "ReadOnlyBulletin", .program = "bulletin",
     .change = [](const Folder& f) { expect_ok(chmod(f.file("VZBG10.TXT").c_str(), 0444), "chmod"); }, .status = 13,
     .reason = "bulletin: VZBG10.TXT is read-only: the old bulletin is kept (make it writable: chmod u+w VZBG10.TXT)"},
    // And by its owner, who cannot open it for writing.
    {.name = "ReadOnlyBulletinRunByItsOwner", .program = "bulletin",
     .change = [](const Folder& f) { owners_read_only_file(f, "VZBG10.TXT"); }, .needs_root = true,
     .runner = test_support::alice, .status = 13,
     .reason = "bulletin: VZBG10.TXT is read-only: the old bulletin is kept (make it writable: chmod u+w VZBG10.TXT)"},
    {.name = "BulletinIsAFolder", .program = "bulletin",
     .change = [](const Folder& f) { replace_by(f, "VZBG10.TXT", [](const std::string& p) { return mkdir(p.c_str(), 0755); }); },
     .status = 13, .reason = "bulletin: VZBG10.TXT is no regular file: the old bulletin is kept"},
    {.name = "BulletinIsALinkToNothing", .program = "bulletin",
     .change = [](const Folder& f) { replace_by(f, "VZBG10.TXT", [](const std::string& p) { return symlink("GONE", p.c_str()); }); },
     .status = 13, .reason = "bulletin: VZBG10.TXT is a link to nothing: the old bulletin is kept"},
    {.name = "DiskFullWritingTheBulletin", .program = "bulletin",
     .env = shim_env("match=.VZBG10.TXT.;op=write;nth=1;errno=" + std::to_string(ENOSPC)), .status = 101,
     .reason = "bulletin: VZBG10.TXT: the disk is full: the old bulletin is kept"},
    {.name = "InputOutputErrorWritingTheBulletin", .program = "bulletin",
     .env = shim_env("match=.VZBG10.TXT.;op=write;nth=1;errno=" + std::to_string(EIO)), .status = EIO,
     .reason = "bulletin: VZBG10.TXT: Input/output error: the old bulletin is kept"},
    {.name = "BulletinToAFullStandardOutput", .program = "bulletin", .output_full = true, .status = 101,
     .reason = "bulletin: standard output: the disk is full"},
    // A failing disk: a read or the close of a file being read fails (the
    // first closes of its name are those of the walks to it and the looks at
    // it before it is opened).
    {.name = "ReadFailsInThePlayerFile", .program = "bulletin",
     .env = shim_env("match=USERFILE.VZ;op=read;nth=2;errno=" + std::to_string(EIO)), .status = EIO,
     .reason = "bulletin: USERFILE.VZ: Input/output error"},
    {.name = "CloseFailsAfterReadingThePlayerFile", .program = "bulletin",
     .env = shim_env("match=USERFILE.VZ;op=close;nth=3;errno=" + std::to_string(EIO)), .status = EIO,
     .reason = "bulletin: USERFILE.VZ: Input/output error"},
    {.name = "ReadFailsInTheConfigFile", .program = "setup",
     .env = shim_env("match=CONFIG10.VZ;op=read;nth=1;errno=" + std::to_string(EIO)), .status = EIO,
     .reason = "setup: CONFIG10.VZ: Input/output error"},
    {.name = "CloseFailsAfterLoadingTheConfigFile", .program = "setup",
     .env = shim_env("match=CONFIG10.VZ;op=close;nth=4;errno=" + std::to_string(EIO)), .status = EIO,
     .reason = "setup: CONFIG10.VZ: Input/output error"},
    {.name = "TypedWordIsNoNumber", .program = "setup", .keys = "x4212abc\r", .status = 106,
     .reason = "setup: \"12abc\" is not a whole number: nothing saved"},
    {.name = "NumberLineIsNoNumber", .program = "setup", .change = [](const Folder& f) { config_line(f, 12, "45min"); },
     .status = 106, .reason = "setup: CONFIG10.VZ line 13, Minutes/Time per call: \"45min\" is not a whole number"},
    {.name = "LastNumberLineIsNoNumber", .program = "setup", .change = [](const Folder& f) { config_line(f, 13, "1O"); },
     .status = 106, .reason = "setup: CONFIG10.VZ line 14, Minimum Post/Call Ratio: \"1O\" is not a whole number"},
    // Bytes of the file that are no printable ASCII reach the log as "?".
    {.name = "NumberLineOfUnprintableBytes", .program = "setup",
     .change = [](const Folder& f) { config_line(f, 12, "4\x7f\xe9"); }, .status = 106,
     .reason = "setup: CONFIG10.VZ line 13, Minutes/Time per call: \"4??\" is not a whole number"},
    {.name = "ReadOnlyConfig", .program = "setup",
     .change = [](const Folder& f) { expect_ok(chmod(f.file("CONFIG10.VZ").c_str(), 0444), "chmod"); }, .status = 13,
     .reason = "setup: CONFIG10.VZ is read-only: nothing saved (make it writable: chmod u+w CONFIG10.VZ)"},
    {.name = "ReadOnlyConfigRunByItsOwner", .program = "setup",
     .change = [](const Folder& f) { owners_read_only_file(f, "CONFIG10.VZ"); }, .needs_root = true,
     .runner = test_support::alice, .status = 13,
     .reason = "setup: CONFIG10.VZ is read-only: nothing saved (make it writable: chmod u+w CONFIG10.VZ)"},
    // A member of the file's group may write it, but the new file could not
    // keep its owner.
    // The folder's owner's file in the group's folder: trusted, but the
    // runner cannot keep its owner.
    {.name = "ConfigOfAnotherMemberOfTheGroup", .program = "setup",
     .change =
         [](const Folder& f) {
           expect_ok(chown(f.path.c_str(), test_support::bbs.uid, test_support::doors), "chown");
           expect_ok(chmod(f.path.c_str(), 0775), "chmod");
           expect_ok(chown(f.file("CONFIG10.VZ").c_str(), test_support::bbs.uid, test_support::doors), "chown");
           expect_ok(chmod(f.file("CONFIG10.VZ").c_str(), 0660), "chmod");
         },
     .needs_root = true, .runner = test_support::alice, .status = 13,
     .reason = "setup: CONFIG10.VZ belongs to 65531: nothing saved (run setup as 65531 to keep its owner)"},
    // alice's own file of a group she is not in: a new file could not
    // keep its group. Known at the start, as the title says.
    {.name = "ConfigOfAGroupTheRunnerIsNotIn", .program = "setup",
     .change =
         [](const Folder& f) {
           expect_ok(chown(f.path.c_str(), test_support::alice.uid, test_support::alice.gid), "chown");
           expect_ok(chmod(f.path.c_str(), 0755), "chmod");
           expect_ok(chown(f.file("CONFIG10.VZ").c_str(), test_support::alice.uid, 0), "chown");
           expect_ok(chmod(f.file("CONFIG10.VZ").c_str(), 0644), "chmod");
         },
     .needs_root = true, .runner = test_support::alice, .status = 13,
     .reason = "setup: CONFIG10.VZ is of the group root, which this account is not in: nothing saved "
               "(run setup as a member of root, or chgrp the file)"},
    // A folder the runner may not write: the reason names its owner.
    {.name = "ConfigInAFolderOfAnotherAccount", .program = "setup",
     .change = [](const Folder& f) { own_file_in_roots_folder(f, "CONFIG10.VZ"); }, .needs_root = true,
     .runner = test_support::alice, .status = 13,
     .reason = "setup: CONFIG10.VZ: its folder may not be written by this account: nothing saved "
               "(run setup as root, the folder's owner)"},
    {.name = "BulletinInAFolderOfAnotherAccount", .program = "bulletin",
     .change = [](const Folder& f) { own_file_in_roots_folder(f, "VZBG10.TXT"); }, .needs_root = true,
     .runner = test_support::alice, .status = 13,
     .reason = "bulletin: VZBG10.TXT: its folder may not be written by this account: the old bulletin is kept "
               "(run bulletin as root, the folder's owner)"},
    // A bulletin that a run as root left behind.
    {.name = "BulletinOfRootInTheGroupsFolder", .program = "bulletin",
     .change =
         [](const Folder& f) {
           expect_ok(chown(f.path.c_str(), 0, test_support::doors), "chown");
           expect_ok(chmod(f.path.c_str(), 0775), "chmod");
         },
     .needs_root = true, .runner = test_support::alice, .status = 13,
     .reason = "bulletin: VZBG10.TXT belongs to root: the old bulletin is kept (run bulletin as root to keep its owner)"},
    // Another account's file in a folder others may write: not used.
    {.name = "ConfigOfAThirdAccountInTheGroupsFolder", .program = "setup",
     .change =
         [](const Folder& f) {
           expect_ok(chown(f.path.c_str(), 0, test_support::doors), "chown");
           expect_ok(chmod(f.path.c_str(), 0775), "chmod");
           expect_ok(chown(f.file("CONFIG10.VZ").c_str(), test_support::bbs.uid, test_support::doors), "chown");
         },
     .needs_root = true, .runner = test_support::alice, .status = 13,
     .reason = "setup: CONFIG10.VZ belongs to 65531, who is not this account, root or the folder's owner, in a "
               "folder others may write: not used (remove it, or chown it to the sysop's account)"},
    {.name = "BulletinOfAThirdAccountInAStickyFolder", .program = "bulletin",
     .change =
         [](const Folder& f) {
           expect_ok(chmod(f.path.c_str(), 01777), "chmod");
           expect_ok(chown(f.file("VZBG10.TXT").c_str(), test_support::bbs.uid, test_support::bbs.gid), "chown");
         },
     .needs_root = true, .status = 13,
     .reason = "bulletin: VZBG10.TXT belongs to 65531, who is not this account, root or the folder's owner, in a "
               "folder others may write: not used: the old bulletin is kept (remove it, or chown it to the sysop's "
               "account)"},
    {.name = "SetupToAFullStandardOutput", .program = "setup", .output_full = true, .status = 101,
     .reason = "setup: standard output: the disk is full"},
};

struct Outcome {
  ChildResult run;
  std::string changes;  // differences from the folder before the run
};

Outcome run_failing(const Failing& f, bool error_apart) {
  const Program p = program_named(f.program);
  Folder folder;
  Outcome o;
  prepare_folder(p, folder);
  if (f.change) f.change(folder);
  if (::testing::Test::HasFatalFailure()) return o;
  const Snapshot before = snapshot(folder.path);
  ChildOptions options{.input = f.keys.empty() ? p.files->input : f.keys, .env = f.env, .timeout = timeout,
                       .error_apart = error_apart, .account = f.runner};
  if (f.output_full) {
    options.output = Output::file;
    options.output_path = "/dev/full";
  }
  o.run = run_child(p.files->program, folder.path, options);
  o.changes = differences(before, snapshot(folder.path));
  return o;
}

class RunTimeError : public ::testing::TestWithParam<Failing> {};

TEST_P(RunTimeError, EndsWithItsStatusAndOneLineOfReason) {
  const Failing& f = GetParam();
  if (f.needs_root && !is_root()) GTEST_SKIP() << f.name << " needs root (to act as another account)";
  if (f.needs_root && !test_support::hard_links_protected_here())
    GTEST_SKIP() << test_support::hard_links_protection_needed;
  const Outcome o = run_failing(f, true);
  ASSERT_TRUE(o.run.exited) << describe(o.run) << "\n" << o.run.output;
  std::printf("%s: exit %d, standard error \"%s\"\n", f.name, o.run.status, escaped(o.run.error).c_str());
  EXPECT_EQ(o.run.status, f.status) << o.run.output;
  EXPECT_EQ(o.run.error, f.reason + "\n");
  if (!f.output_full) {
    EXPECT_EQ(reported_error(o.run.output), std::optional<int>(f.status)) << o.run.output;
  }
  EXPECT_EQ(o.changes, "");
}

INSTANTIATE_TEST_SUITE_P(Table, RunTimeError, ::testing::ValuesIn(failings),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys that end before the sysop left (standard input at its end, as with
// ssh without -t) end setup as the break key does, and the log says why.
TEST(EndOfKeys, EndsLikeTheBreakKeyWithAReason) {
  for (const char* keys : {"x", "x1"}) {
    Failing f{.name = "EndOfKeys", .program = "setup", .keys = keys};
    const Outcome o = run_failing(f, true);
    ASSERT_TRUE(o.run.exited) << describe(o.run);
    EXPECT_EQ(o.run.status, 255) << keys;
    EXPECT_NE(o.run.output.find("^C\n"), std::string::npos) << escaped(o.run.output);
    EXPECT_EQ(o.run.error, "setup: the key input ended: nothing saved (run setup in a terminal; with ssh, use ssh -t)\n");
    EXPECT_EQ(o.changes, "") << keys;
  }
}

// With both on one pipe, the reason comes last, right after the report (the
// rows with a report on standard output).
class ReasonAfterReport : public ::testing::TestWithParam<Failing> {};

TEST_P(ReasonAfterReport, EndsTheOutput) {
  const Failing& f = GetParam();
  if (f.needs_root && !is_root()) GTEST_SKIP() << f.name << " needs root (to act as another account)";
  if (f.needs_root && !test_support::hard_links_protected_here())
    GTEST_SKIP() << test_support::hard_links_protection_needed;
  const Outcome o = run_failing(f, false);
  ASSERT_TRUE(o.run.exited) << describe(o.run);
  char report[40];
  std::snprintf(report, sizeof report, "Runtime error %03d at 0000:0000.\n", f.status);
  const std::string end = report + f.reason + "\n";
  EXPECT_TRUE(o.run.output.ends_with(end)) << "expected the output to end with:\n"
                                           << escaped(end) << "\nbut it is:\n" << escaped(o.run.output);
}

std::vector<Failing> rows_with_a_report() {
  std::vector<Failing> rows;
  for (const Failing& f : failings)
    if (!f.output_full) rows.push_back(f);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, ReasonAfterReport, ::testing::ValuesIn(rows_with_a_report()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- With --ansi and --html, when a later form fails after those before ---

// The run ends with the failure's status and reason, which names the files
// written, the files before the one that failed are the new ones, and
// everything else in the folder, the file that failed first, is as it was.
struct LaterFailing {
  const char* name;
  std::function<void(const Folder&, const std::string& file)> change{};
  std::string fault{};  // the shim's op;errno for the file's temporary file
  bool needs_root = false;
  int status = 0;
  std::string reason{};  // what follows the file's name in the reason
  std::string fix{};     // the fix the line ends with, before the file's name and ")"
  bool fix_names_the_file = true;  // or the fix ends before ")" without it
};

void PrintTo(const LaterFailing& f, std::ostream* os) { *os << f.name; }

const LaterFailing later_failings[] = {
    {.name = "ReadOnly",
     .change = [](const Folder& f, const std::string& file) { expect_ok(chmod(f.file(file).c_str(), 0444), "chmod"); },
     .status = 13, .reason = " is read-only", .fix = " (make it writable: chmod u+w "},
    {.name = "IsAFolder",
     .change = [](const Folder& f, const std::string& file) { replace_by(f, file, [](const std::string& p) { return mkdir(p.c_str(), 0755); }); },
     .status = 13, .reason = " is no regular file"},
    {.name = "IsALinkToNothing",
     .change = [](const Folder& f, const std::string& file) { replace_by(f, file, [](const std::string& p) { return symlink("GONE", p.c_str()); }); },
     .status = 13, .reason = " is a link to nothing"},
    // Another account's link to the file it wants replaced.
    {.name = "IsALinkOfAnotherUser",
     .change =
         [](const Folder& f, const std::string& file) {
           ASSERT_EQ(rename(f.file(file).c_str(), f.file("DATA").c_str()), 0);
           expect_ok(symlink("DATA", f.file(file).c_str()), "symlink");
           expect_ok(lchown(f.file(file).c_str(), 65534, 65534), "lchown");
         },
     .needs_root = true, .status = 13, .reason = " is a link of another user's: not followed"},
    // In a folder others may write, a file of an account that is neither
    // the runner, root nor the folder's owner.
    {.name = "OfAThirdAccountInASharedFolder",
     .change =
         [](const Folder& f, const std::string& file) {
           expect_ok(chmod(f.path.c_str(), 0775), "chmod");
           expect_ok(chown(f.file(file).c_str(), test_support::bbs.uid, test_support::bbs.gid), "chown");
         },
     .needs_root = true, .status = 13,
     .reason = " belongs to 65531, who is not this account, root or the folder's owner, in a folder others may "
               "write: not used",
     .fix = " (remove it, or chown it to the sysop's account", .fix_names_the_file = false},
    {.name = "DiskFullWriting", .fault = "op=write;nth=1;errno=" + std::to_string(ENOSPC), .status = 101,
     .reason = ": the disk is full"},
    {.name = "DiskFullSyncing", .fault = "op=fsync;nth=1;errno=" + std::to_string(ENOSPC), .status = 101,
     .reason = ": the disk is full"},
    {.name = "CannotBeRenamedIntoPlace", .fault = "op=rename;nth=1;errno=" + std::to_string(EIO), .status = EIO,
     .reason = ": Input/output error"},
};

// Each form with what its failure says was written and is kept.
struct LaterForm {
  const char* name;
  const SaveCase& (*files)();
  std::string kept;
};

void PrintTo(const LaterForm& f, std::ostream* os) { *os << f.name; }

const LaterForm later_forms[] = {
    {"PlainCopy", plain_copy_files, ": VZBG10.TXT is written, the old plain copy is kept"},
    {"ColourBulletin", colour_bulletin_files, ": VZBG10.TXT and VZBG10.ASC are written, the old colour bulletin is kept"},
    {"WebPage", web_page_files, ": VZBG10.TXT, VZBG10.ASC and VZBG10.ANS are written, the old web page is kept"},
};

class LaterFormError : public ::testing::TestWithParam<std::tuple<LaterForm, LaterFailing>> {};

TEST_P(LaterFormError, KeepsTheNewFilesBeforeItAndTheOldOne) {
  const auto& [form, f] = GetParam();
  if (f.needs_root && !is_root()) GTEST_SKIP() << f.name << " needs root (to act as another account)";
  if (f.needs_root && !test_support::hard_links_protected_here())
    GTEST_SKIP() << test_support::hard_links_protection_needed;
  const SaveCase& c = form.files();
  Folder folder;
  ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0) << std::strerror(errno);
  prepare(c, folder);
  if (f.change) f.change(folder, c.replaced);
  if (HasFatalFailure()) return;
  Snapshot before = snapshot(folder.path);
  const std::vector<std::string> env = f.fault.empty() ? std::vector<std::string>{} : shim_env("match=" + c.temp_match + ";" + f.fault);
  const ChildResult run =
      run_child(c.program, folder.path, {.args = c.args, .env = env, .timeout = timeout, .error_apart = true});
  ASSERT_TRUE(run.exited) << describe(run) << "\n" << run.output;
  std::printf("%s %s: exit %d, standard error \"%s\"\n", form.name, f.name, run.status, escaped(run.error).c_str());
  EXPECT_EQ(run.status, f.status) << run.output;
  EXPECT_EQ(reported_error(run.output), std::optional<int>(f.status)) << run.output;
  EXPECT_NE(run.output.find("Creating " + c.replaced), std::string::npos) << run.output;
  EXPECT_EQ(run.error, "bulletin: " + c.replaced + f.reason + form.kept + (f.fix.empty() ? "" : f.fix + (f.fix_names_the_file ? c.replaced : "") + ")") + "\n");
  Snapshot after = snapshot(folder.path);
  for (const SaveCase::Earlier& earlier : c.written_first) {
    ASSERT_TRUE(after.contains(earlier.name));
    EXPECT_EQ(after.at(earlier.name).data, earlier.new_content) << earlier.name;
    before.erase(earlier.name);
    after.erase(earlier.name);
  }
  EXPECT_EQ(differences(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(Table, LaterFormError, ::testing::Combine(::testing::ValuesIn(later_forms), ::testing::ValuesIn(later_failings)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// An owner with an entry in /etc/passwd is named by its name.
TEST(RunTimeErrorOfANamedOwner, NamesTheOwner) {
  if (!is_root()) GTEST_SKIP() << "needs root (to act as another account)";
  if (!test_support::hard_links_protected_here()) GTEST_SKIP() << test_support::hard_links_protection_needed;
  std::ifstream passwd("/etc/passwd");
  std::string name;
  uid_t uid = 0;
  for (std::string line; std::getline(passwd, line) && name.empty();) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ':');) fields.push_back(field);
    if (fields.size() < 3 || fields[0].empty()) continue;
    const unsigned long id = std::stoul(fields[2]);
    if (id == 0 || id >= 65531) continue;  // root may keep any owner; 65531 on are the tests' own
    name = fields[0];
    uid = static_cast<uid_t>(id);
  }
  if (name.empty()) GTEST_SKIP() << "no account but root in /etc/passwd";
  const auto row = std::find_if(std::begin(failings), std::end(failings),
                                [](const Failing& r) { return std::string(r.name) == "ConfigOfAnotherMemberOfTheGroup"; });
  ASSERT_NE(row, std::end(failings));
  Failing f = *row;
  f.change = [uid](const Folder& folder) {
    expect_ok(chown(folder.path.c_str(), uid, test_support::doors), "chown");
    expect_ok(chmod(folder.path.c_str(), 0775), "chmod");
    expect_ok(chown(folder.file("CONFIG10.VZ").c_str(), uid, test_support::doors), "chown");
    expect_ok(chmod(folder.file("CONFIG10.VZ").c_str(), 0660), "chmod");
  };
  const Outcome o = run_failing(f, true);
  ASSERT_TRUE(o.run.exited) << describe(o.run);
  std::printf("owner %s: exit %d, standard error \"%s\"\n", name.c_str(), o.run.status, escaped(o.run.error).c_str());
  EXPECT_EQ(o.run.status, 13) << o.run.output;
  EXPECT_EQ(o.run.error, "setup: CONFIG10.VZ belongs to " + name + ": nothing saved (run setup as " + name +
                             " to keep its owner)\n");
  EXPECT_EQ(o.changes, "");
}

// ---- The title screen warns of a save that would be refused ---------------

// The rows of setup whose save is refused, and the line the title screen
// and the main menu show for them: the sysop learns it before typing any
// change, and sees it while choosing. The look creates nothing.
TEST(SaveWarning, TheTitleSaysWhyChangesCannotBeSaved) {
  const std::pair<const char*, const char*> rows[] = {
      {"ReadOnlyConfig", "CONFIG10.VZ is read-only: changes cannot be saved."},
      {"ReadOnlyConfigRunByItsOwner", "CONFIG10.VZ is read-only: changes cannot be saved."},
      {"ConfigOfAnotherMemberOfTheGroup", "CONFIG10.VZ is another user's: changes cannot be saved."},
      {"ConfigInAFolderOfAnotherAccount", "CONFIG10.VZ's folder is read-only: changes cannot be saved."},
      {"ConfigOfAGroupTheRunnerIsNotIn", "CONFIG10.VZ is of another group: changes cannot be saved."},
  };
  for (const auto& [name, warning] : rows) {
    const auto row = std::find_if(std::begin(failings), std::end(failings),
                                  [&](const Failing& r) { return std::string(r.name) == name; });
    ASSERT_NE(row, std::end(failings)) << name;
    if (row->needs_root && (!is_root() || !test_support::hard_links_protected_here())) continue;
    Failing f = *row;
    f.keys = "x";  // the title, then the main menu, then the keys end
    const Outcome o = run_failing(f, true);
    ASSERT_TRUE(o.run.exited) << describe(o.run);
    EXPECT_EQ(o.run.status, 255) << name;
    EXPECT_LE(std::string(warning).size(), 59u);
    // On the title, and again on the main menu.
    const std::string line = std::string("\n") + warning + "\n";
    const std::size_t first = o.run.output.find(line);
    EXPECT_NE(first, std::string::npos) << name << "\n" << o.run.output;
    EXPECT_NE(o.run.output.find(line, first + 1), std::string::npos) << name << "\n" << o.run.output;
    EXPECT_EQ(o.changes, "") << name;
  }
}

// ---- Good runs say nothing on standard error -------------------------------

class GoodRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoodRun, WritesNothingOnStandardError) {
  const Program p = program_named(GetParam());
  Folder folder;
  ASSERT_NO_FATAL_FAILURE(prepare_folder(p, folder));
  const ChildResult run =
      run_child(p.files->program, folder.path, {.input = p.files->input, .timeout = timeout, .error_apart = true});
  ASSERT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(p.files->done_text), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("cannot be saved"), std::string::npos) << run.output;
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(check_saved(*p.files, folder), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, GoodRun, ::testing::Values("bulletin", "setup"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace reliability

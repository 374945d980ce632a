// What may stand at a game file's name: FIFOs, sockets, folders, character
// devices and symbolic links, for the files the programs read (CONFIG10.VZ,
// USERFILE.VZ) and the files they replace (CONFIG10.VZ, VZBG10.TXT).
//
// A file that is read but is no regular file is answered as a missing one,
// at once; one behind a link of another user's is refused with error 013,
// and a link loop ends with error 040 and a link to "." with 021, the
// system's numbers for them.
// A file that is replaced must be a regular file, writable by its owner,
// reached through no link but the running user's or root's; anything else,
// a link to nothing too, ends with error 013 and leaves everything as it
// was. Every check
// compares a snapshot of the whole test folder (kinds, modes, owners,
// content, link targets) taken before and after the run.
//
// No link here ever points out of the test folder: the device is a private
// node with /dev/null's numbers, so a program that wrongly replaces or
// writes through it harms nothing on the machine.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "folder_snapshot.h"
#include "reliability_support.h"
#include "save_faults.h"

namespace reliability {
namespace {

constexpr std::chrono::seconds timeout{10};
constexpr uid_t other_user = 65534;  // nobody
const char* const refused = "Runtime error 013 at 0000:0000.";

// ---- What stands at the name -------------------------------------------

// A link loop is a link at the name to itself; a link through a file leads
// to NOTES/NAME, where NOTES is a regular file, not a folder; a link to "."
// names the game folder itself.
enum class Thing { nothing, file, read_only_file, fifo, socket, folder, device, link_loop, link_through_file, link_to_dot };
enum class Owner { self, other };

enum class FolderLink { none, own, other };

// The thing either stands at the game file's name itself, or in the folder
// store/ behind one link (NAME -> store/NAME) or two (NAME -> hop ->
// store/NAME). With a folder link, the last link leads to via/NAME instead,
// and via is a link to store.
struct Layout {
  Thing thing = Thing::nothing;
  int links = 0;
  Owner last_link = Owner::self;  // the link that leads to the thing
  Owner folder = Owner::self;     // store/
  FolderLink via = FolderLink::none;
};

std::string thing_path(const std::string& name, const Layout& layout) {
  return layout.links == 0 ? name : "store/" + name;
}

void need_root(const char* what) {
  if (geteuid() != 0) GTEST_SKIP() << what << " needs root";
}

void hand_over(const std::string& path) {
  need_root("a file of another user");
  if (::testing::Test::IsSkipped()) return;
  ASSERT_EQ(lchown(path.c_str(), other_user, other_user), 0) << path << ": " << std::strerror(errno);
}

void put(Thing thing, const std::string& path, const std::string& content) {
  switch (thing) {
    case Thing::nothing:
      return;
    case Thing::file:
    case Thing::read_only_file:
      write_file(path, content);
      if (thing == Thing::read_only_file) {
        ASSERT_EQ(chmod(path.c_str(), 0444), 0) << std::strerror(errno);
      }
      return;
    case Thing::fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path << ": " << std::strerror(errno);
      return;
    case Thing::socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path) << path;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0) << std::strerror(errno);
      const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      const int err = errno;
      close(fd);  // the socket's name stays; nobody listens on it
      ASSERT_EQ(bound, 0) << path << ": " << std::strerror(err);
      return;
    }
    case Thing::folder:
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path << ": " << std::strerror(errno);
      return;
    case Thing::link_loop:
      ASSERT_EQ(symlink(std::filesystem::path(path).filename().c_str(), path.c_str()), 0) << std::strerror(errno);
      return;
    case Thing::link_to_dot:
      ASSERT_EQ(symlink(".", path.c_str()), 0) << std::strerror(errno);
      return;
    case Thing::link_through_file: {
      const std::filesystem::path at(path);
      write_file((at.parent_path() / "NOTES").string(), "notes\r\n");
      ASSERT_EQ(symlink(("NOTES/" + at.filename().string()).c_str(), path.c_str()), 0) << std::strerror(errno);
      return;
    }
    case Thing::device:
      need_root("a device node");
      if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod " << path << ": " << std::strerror(errno);
      return;
  }
}

void build(const Folder& folder, const std::string& name, const Layout& layout, const std::string& content) {
  if (layout.links > 0) {
    ASSERT_EQ(mkdir(folder.file("store").c_str(), 0755), 0) << std::strerror(errno);
    if (layout.folder == Owner::other) {
      ASSERT_NO_FATAL_FAILURE(hand_over(folder.file("store")));
    }
    if (::testing::Test::IsSkipped()) return;
  }
  ASSERT_NO_FATAL_FAILURE(put(layout.thing, folder.file(thing_path(name, layout)), content));
  if (::testing::Test::IsSkipped() || layout.links == 0) return;
  const std::string last = layout.links == 1 ? name : "hop";
  if (layout.links == 2) {
    ASSERT_EQ(symlink("hop", folder.file(name).c_str()), 0) << std::strerror(errno);
  }
  const std::string folder_part = layout.via == FolderLink::none ? "store/" : "via/";
  ASSERT_EQ(symlink((folder_part + name).c_str(), folder.file(last).c_str()), 0) << std::strerror(errno);
  if (layout.last_link == Owner::other) {
    ASSERT_NO_FATAL_FAILURE(hand_over(folder.file(last)));
  }
  if (layout.via != FolderLink::none) {
    ASSERT_EQ(symlink("store", folder.file("via").c_str()), 0) << std::strerror(errno);
  }
  if (layout.via == FolderLink::other) {
    ASSERT_NO_FATAL_FAILURE(hand_over(folder.file("via")));
  }
}

// ---- The tables --------------------------------------------------------

// What a run changes: nothing, the thing at the end of the links (the file
// a save replaces), or VZBG10.TXT (a bulletin written after a read).
enum class Change { none, thing, bulletin };

struct Row {
  const char* name;
  Layout layout;
  int status;
  const char* message;  // what the output holds
  Change change;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

struct Kind {
  const char* name;
  Layout layout;
};

// No regular file, at the name or behind a link.
const std::vector<Kind> special_kinds = {
    {"Fifo", {Thing::fifo}},
    {"Socket", {Thing::socket}},
    {"Folder", {Thing::folder}},
    {"CharacterDevice", {Thing::device}},
    {"LinkToAFifo", {Thing::fifo, 1}},
    {"LinkToASocket", {Thing::socket, 1}},
    {"LinkToAFolder", {Thing::folder, 1}},
    {"LinkToACharacterDevice", {Thing::device, 1}},
};

std::vector<Row> rows_of(const std::vector<Kind>& kinds, int status, const char* message, Change change,
                         std::vector<Row> more = {}) {
  std::vector<Row> rows;
  for (const Kind& k : kinds) rows.push_back({k.name, k.layout, status, message, change});
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

const char* const link_loop = "Runtime error 040 at 0000:0000.";  // ELOOP
const char* const a_folder = "Runtime error 021 at 0000:0000.";   // EISDIR

// A file that is read: anything but a regular file is answered as missing;
// a link loop, and a link to "." (a path that names a folder), end with the
// system's error.
std::vector<Row> read_rows(const char* not_found, std::vector<Row> more) {
  std::vector<Kind> kinds = {{"Missing", {Thing::nothing}}, {"DanglingLink", {Thing::nothing, 1}},
                             {"LinkThroughAFile", {Thing::link_through_file}}};
  kinds.insert(kinds.end(), special_kinds.begin(), special_kinds.end());
  more.push_back({"LinkLoop", {Thing::link_loop}, 40, link_loop, Change::none});
  more.push_back({"LinkToTheFolderItself", {Thing::link_to_dot}, 21, a_folder, Change::none});
  return rows_of(kinds, 0, not_found, Change::none, std::move(more));
}

// A file that is replaced and was loaded first: a regular file, by its name
// or through links.
std::vector<Row> replace_rows(const char* done, std::vector<Row> more = {}) {
  std::vector<Row> rows = {
      {"RegularFile", {Thing::file}, 0, done, Change::thing},
      {"LinkToAFile", {Thing::file, 1}, 0, done, Change::thing},
      {"TwoLinksToAFile", {Thing::file, 2}, 0, done, Change::thing},
      {"LinkOfAnotherUser", {Thing::file, 1, Owner::other}, 13, refused, Change::none},
      {"LinkToALinkOfAnotherUser", {Thing::file, 2, Owner::other}, 13, refused, Change::none},
      // A link of another user's on the way to the folder counts as well.
      {"LinkThroughAFolderLink", {Thing::file, 1, Owner::self, Owner::self, FolderLink::own}, 0, done, Change::thing},
      {"LinkThroughAFolderLinkOfAnotherUser", {Thing::file, 1, Owner::self, Owner::self, FolderLink::other}, 13,
       refused, Change::none},
      {"ReadOnlyFile", {Thing::read_only_file}, 13, refused, Change::none},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// ---- Running a row -----------------------------------------------------

// A program, the game file at issue and the folder's other files.
struct Scene {
  std::string program{};
  std::string name{};         // the game file at issue
  std::string content{};      // what it holds where it is a file
  std::string input{};        // keys on standard input
  std::string other_name{};   // another file in the folder ("" for none)
  std::string other_content{};
  std::string new_content{};  // what the changed file holds after a good run
};

void run_row(const Scene& scene, const Row& row) {
  Folder folder;
  if (!scene.other_name.empty()) write_file(folder.file(scene.other_name), scene.other_content);
  ASSERT_NO_FATAL_FAILURE(build(folder, scene.name, row.layout, scene.content));
  if (::testing::Test::IsSkipped()) return;
  const Snapshot before = snapshot(folder.path);
  const ChildResult run = run_child(scene.program, folder.path, {.input = scene.input, .timeout = timeout});
  const Snapshot after = snapshot(folder.path);

  if (run.timed_out) {
    ADD_FAILURE() << "hung: still running after " << timeout.count() << " s, killed (a blocking open?); output so far:\n"
                  << run.output;
  } else {
    const bool status_ok = run.exited && run.status == row.status;
    EXPECT_TRUE(status_ok) << describe(run) << ", expected exit " << row.status << "; output:\n" << run.output;
    EXPECT_TRUE(run.output.find(row.message) != std::string::npos)
        << "no \"" << row.message << "\" in the output" << (status_ok ? ":\n" + run.output : "");
    // A run-time error shows its report; a good run or a break (255) none.
    const bool reports = row.status != 0 && row.status != 255;
    EXPECT_EQ(reported_error(run.output), reports ? std::optional<int>(row.status) : std::nullopt) << run.output;
  }

  // Everything stays as it was, but for the changed file: that holds the new
  // content, with the old file's mode and owner when there was one.
  Snapshot expected = before;
  if (row.change != Change::none) {
    const std::string path = row.change == Change::thing ? thing_path(scene.name, row.layout) : "VZBG10.TXT";
    Entry e = before.contains(path) ? before.at(path) : after.contains(path) ? after.at(path) : Entry{};
    e.kind = "file";
    e.data = scene.new_content;
    expected[path] = e;
  }
  EXPECT_EQ(differences(expected, after), "");
}

// The player file the bulletin's new content comes from.
std::string player_file() {
  static const std::string bytes = [] {
    Folder folder;
    prepare(bulletin_files(), folder);
    return read_file(folder.file("USERFILE.VZ")).value_or("");
  }();
  return bytes;
}

std::string row_name(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

// setup loading CONFIG10.VZ: the keys open the miscellaneous menu, which
// shows the complex's name from the file, and the end of input leaves
// without saving.
class SetupLoadsConfig : public ::testing::TestWithParam<Row> {};

TEST_P(SetupLoadsConfig, AsTheTableSays) {
  const SaveCase& c = setup_files();
  run_row({.program = c.program, .name = "CONFIG10.VZ", .content = c.old_content, .input = "x4"}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SetupLoadsConfig,
    ::testing::ValuesIn(read_rows("CONFIG10.VZ not found in current directory.  Copy from original diskette.",
                                  {{"LinkToAFile", {Thing::file, 1}, 255, "> Tower of Skarn", Change::none},
                                   {"LinkOfAnotherUser", {Thing::file, 1, Owner::other}, 13, refused, Change::none}})),
    row_name);

// bulletin reading USERFILE.VZ, with a previous bulletin in the folder.
class BulletinReadsPlayers : public ::testing::TestWithParam<Row> {};

TEST_P(BulletinReadsPlayers, AsTheTableSays) {
  const SaveCase& c = bulletin_files();
  run_row({.program = c.program, .name = "USERFILE.VZ", .content = player_file(), .other_name = "VZBG10.TXT",
           .other_content = c.old_content, .new_content = c.new_content},
          GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BulletinReadsPlayers,
    ::testing::ValuesIn(read_rows("Can't find USERFILE.VZ!",
                                  {{"LinkToAFile", {Thing::file, 1}, 0, "Creating VZBG10.TXT", Change::bulletin},
                                   {"LinkOfAnotherUser", {Thing::file, 1, Owner::other}, 13, refused, Change::none},
                                   {"ReadOnlyFile", {Thing::read_only_file}, 0, "Creating VZBG10.TXT", Change::bulletin}})),
    row_name);

// setup saving CONFIG10.VZ with "x0". Only what loads can reach the save.
class SetupSavesConfig : public ::testing::TestWithParam<Row> {};

TEST_P(SetupSavesConfig, AsTheTableSays) {
  const SaveCase& c = setup_files();
  run_row({.program = c.program, .name = c.replaced, .content = c.old_content, .input = c.input, .new_content = c.new_content},
          GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SetupSavesConfig, ::testing::ValuesIn(replace_rows("Configuration Set-Up Complete")),
                         row_name);

// bulletin writing VZBG10.TXT from a good USERFILE.VZ. The links to a FIFO
// and to a character device are the reported attack on the system's files.
class BulletinWritesBulletin : public ::testing::TestWithParam<Row> {};

TEST_P(BulletinWritesBulletin, AsTheTableSays) {
  const SaveCase& c = bulletin_files();
  run_row({.program = c.program, .name = c.replaced, .content = c.old_content, .other_name = "USERFILE.VZ",
           .other_content = player_file(), .new_content = c.new_content},
          GetParam());
}

const char* const bulletin_done = "Creating VZBG10.TXT";

INSTANTIATE_TEST_SUITE_P(
    Kinds, BulletinWritesBulletin,
    ::testing::ValuesIn(replace_rows(
        bulletin_done,
        rows_of(special_kinds, 13, refused, Change::none,
                {{"NothingThere", {Thing::nothing}, 0, bulletin_done, Change::thing},
                 {"DanglingLink", {Thing::nothing, 1}, 13, refused, Change::none},
                 {"LinkThroughAFile", {Thing::link_through_file}, 13, refused, Change::none},
                 {"LinkLoop", {Thing::link_loop}, 40, link_loop, Change::none},
                 {"LinkToTheFolderItself", {Thing::link_to_dot}, 21, a_folder, Change::none}}))),
    row_name);

}  // namespace
}  // namespace reliability

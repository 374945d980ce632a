// The game's files as both programs use them: finding a name that may differ
// in case, reading an existing file, and replacing a file whole. One
// implementation per platform behind these types; the portable parts (the
// buffering) are in game_file.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game_files {

namespace error {

// The platform's number for access denied: a file that may not be replaced.
extern const int access_denied;
// The platform's number for a file too large for the program to take.
extern const int file_too_large;

}  // namespace error

// A platform's handle of an open file or folder.
using Handle = std::intptr_t;
constexpr Handle no_handle = -1;

// What InputFile::open gives when there is no regular file to read: nothing
// at the name, or a folder, FIFO, socket or device there, directly or
// through links that may be followed. Not an error number: the caller
// answers it as a missing file.
constexpr int no_regular_file = -1;

// Who may use a file: its owner, group, permission bits and access control
// list, as the system keeps them, and which file they were read from. A
// replacement gives them to the new file. Windows records nothing here: its
// replacement takes the replaced file's attributes and access list as they
// are at the replace.
struct FileAccess {
  bool known = false;       // false: nothing was recorded
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;   // the permission bits (never set-ID or sticky)
  std::string acl{};        // the system's own form; empty for none
  std::uint64_t device = 0;  // the file they are of: its device and inode
  std::uint64_t inode = 0;
};

// Why a step on a file failed, beyond its error number.
enum class Cause {
  system,               // the error number says it all
  link_of_other_user,   // a link that someone else owns: not followed
  link_open_to_others,  // the user's own link whose permissions let others change it: not followed
  link_in_open_folder,  // a link in a folder that others may change: not followed
  link_with_other_names,     // a link with more than one name (hard links): not followed
  folder_in_open_folder,     // a link whose way leads through a folder in a folder others may write: not followed
  hard_links_unprotected,    // in a folder that others may change, where the system does not protect hard links
  owner_not_trusted,    // another account's file, in a folder that others may write: not used
  not_the_loaded_file,  // another file than the one loaded took its name: not replaced
  not_in_place,         // after the rename the name holds another file than the one written
  link_to_nothing,      // a link that leads nowhere: nothing to replace
  not_regular,          // a folder, FIFO, socket or device
  read_only,            // a file that its owner may not write
  owner_not_given,      // only root could give the new file the old one's owner
  group_not_given,      // the running user may not give the new file that group
  folder_not_writable,  // the running user may not make files in its folder
  kept_aside,           // the old file left its name and the new one could not be put there (Windows)
  attributes_not_given,   // the old file's attributes could not be given to the new one (Windows)
  access_list_not_given,  // the old file's access list could not be given to the new one (Windows)
};

struct Failure {
  int error = 0;
  Cause cause = Cause::system;
  std::string who{};  // the owner or group, for owner_not_given, group_not_given and
                      // owner_not_trusted; the folder's owner, when another, for
                      // folder_not_writable; the file that holds the new content, for kept_aside
};

// Whether a replacement that failed with that cause left the old file at
// its name: not after kept_aside and not_in_place.
bool old_file_kept(Cause cause);

// One line on a failure for the sysop: the file's name and the cause, with
// system_text (the system's words for the error number) where the cause is
// the system's, then outcome (what the program leaves, ": nothing saved"),
// then in brackets what to do, where there is something to do.
std::string failure_text(std::string_view name, const Failure& failure, std::string_view system_text,
                         std::string_view program, std::string_view outcome = {});

// Whether a failure may pass when the same steps are tried again a while
// later, and why: no (none), the disk or the quota is full (disk_full), or
// another program holds the file open or locked for longer than the
// retries wait (file_held, Windows).
enum class Passing { none, disk_full, file_held };
Passing passing_cause(const Failure& failure);

// The command that makes a read-only file writable, before the file's name
// ("chmod u+w ", "attrib -r ").
extern const char* const make_writable_command;

// Links: a symbolic link at a game file's name, or met on the way to the
// final file, is followed only when it belongs to the running user or to
// the administrator, and so does the folder that holds it, which no one
// else may write (or which is sticky). Anyone who may write a folder may
// rename what is in it, so a link in such a folder may have been put there
// by anyone. Every link of a chain is checked; folders reached without a
// link are not. A link that may not be followed is error::access_denied.
//
// Hard links (POSIX): where the system lets anyone give any file another
// name, anyone who may write a folder may put there a file they may not
// read, and its link count proves nothing once the file's owner has
// replaced the other name. A symbolic link with more than one name is never
// followed. Unless the system stops such links
// (/proc/sys/fs/protected_hardlinks reads 1 on the kernel's own /proc), a
// link in a sticky folder is not followed, and a game file (the file read,
// and the file a replacement replaces) is error::access_denied whatever its
// link count when its folder belongs to neither the running user nor the
// administrator or others may write it (sticky or not).
//
// Owners (POSIX): in a folder that others may write (a group or other write
// bit, sticky or not, or an ACL that grants write), a file read for its
// settings or replaced that belongs to neither the running user, the
// administrator nor the folder's owner may be another account's, put there
// in place of the sysop's: error::access_denied, Cause::owner_not_trusted.
// Files read for data (the player file) are trusted whoever owns them.

// The path to use for a game file in the current folder: the name itself
// when it exists, otherwise the one entry that matches it without regard to
// case (ASCII letters only, whatever the locale), otherwise the name itself.
std::string find_game_file(const char* name);

// An existing regular file, open for reading only. Sequential reading goes
// through a buffer of fixed size, whatever the file's size. Closed by close()
// or at the end of its life.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // What a file is read for: data that decides nothing of the run's files
  // (USERFILE.VZ), or settings (CONFIG10.VZ), whose owner is checked as
  // said above.
  enum class For { data, settings };

  // Opens the regular file at path for reading, never opening anything
  // else (a device, a FIFO) and never waiting. Returns 0, no_regular_file,
  // or the error number (error::access_denied for a link that may not be
  // followed or a file that may not be used), which failure() explains.
  int open(const std::string& path, For use = For::data);
  const Failure& failure() const { return failure_; }
  // The owner, group, bits and ACL of the open file.
  const FileAccess& access() const { return access_; }
  // Reads len bytes at offset. Returns 0, error::short_read when fewer came
  // (the file ends first), or the system's error number.
  int read_at(std::uint64_t offset, unsigned char* buffer, std::size_t len);
  // The next byte, or -1 at the end of the file or after a failed read.
  int next_byte();
  // The next byte without taking it, or -1.
  int peek_byte();
  // The system's error number of a failed sequential read, else 0.
  int error() const { return error_; }
  // Returns 0 or the system's error number.
  int close();

 private:
  bool fill();  // reads the next block into the buffer; false at the end or on failure
  void opened(Handle h);  // takes the open file h, to be read from its start

  int fail(int error, Cause cause = Cause::system);  // keeps the failure; returns error

  Handle handle_ = no_handle;
  FileAccess access_{};
  Failure failure_{};
  unsigned char buffer_[4096]{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool at_end_ = false;
  int error_ = 0;
};

// A file written under a temporary name beside the one it replaces, put in
// its place whole by commit(). Unless committed, the temporary file is
// removed at the end of its life and the old file stays untouched.
class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();

  // Starts replacing path: through links that may be followed (see above),
  // the file they lead to. Only nothing at all, or a regular file that its
  // owner and the running user may write and whose owner is trusted (see
  // above), is replaced; anything else (a folder, a device, a link to
  // nothing, a link that may not be followed) is error::access_denied and
  // nothing is written. loaded is the access of the file read before, when
  // known: a file at the name that is not that one (another device or
  // inode) is error::access_denied, Cause::not_the_loaded_file. The new
  // file gets the owner, group, bits and ACL of the file replaced as they
  // are now, else those of loaded, else what any new file gets there; when
  // the running user cannot give it that owner or group,
  // error::access_denied. Returns 0 or the error number; failure() explains
  // it, as for the steps below.
  int begin(const std::string& path, const FileAccess& loaded = {});
  // Adds bytes; they reach the disk in blocks. Returns 0 or the first
  // failure, which is kept: error::short_write for a short write or a full
  // disk, else the system's error number.
  int write(std::string_view bytes);
  // Writes what is left, syncs and puts the new file in place. Returns 0 or
  // the failure; on failure the temporary file is gone and the old file is
  // untouched, except where the system's replacing took the old file from
  // its name and the new one could not be moved there (Windows): then the
  // temporary file stays, as Cause::kept_aside names it; and except where,
  // after the rename, the name holds another file than the one written
  // (someone who may write the folder swapped the temporary's name):
  // error::access_denied, Cause::not_in_place (POSIX).
  int commit();
  const Failure& failure() const { return failure_; }

 private:
  int fail(int error, Cause cause = Cause::system, std::string who = {});  // keeps the failure; returns error
  int flush();     // writes the pending bytes
  void abandon();  // closes and removes the temporary file

  Handle file_ = no_handle;
  Handle holder_ = no_handle;  // keeps the temporary file marked as live until it is in place
  Handle folder_ = no_handle;  // the folder of both files, held open
  std::string final_name_;     // the name replaced, within the folder
  std::string temp_name_;
  std::string pending_;        // bytes not yet written
  FileAccess access_{};        // the new file's, whose bits it gets last (POSIX)
  int error_ = 0;
  Failure failure_{};
};

// Removes the temporary files that replacing path left in its folder when a
// run was killed while writing one; the temporary file of a run still
// writing it is left alone.
void remove_stale_copies(const std::string& path);

// Why a Replacement of path would be refused, as far as a look tells
// without writing anything: Cause::read_only (its owner may not write it, or
// the read-only attribute), Cause::owner_not_given (the running user is
// neither its owner nor root), Cause::group_not_given (the running user, its
// owner, may not give a new file there its group) or
// Cause::folder_not_writable (POSIX only);
// Cause::system when the look finds none of these. The replacement's own
// answer stays what decides.
Cause replace_refusal(const std::string& path);

}  // namespace game_files

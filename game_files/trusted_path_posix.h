// Finding a game file through the links that may be followed, and opening
// it only when it is the regular file looked at. POSIX only; used by the
// game-file implementation.
#pragma once

#include <sys/stat.h>

#include <string>

namespace game_files::posix {

// Retries on EINTR until an end signal has come (end_signal.h); the
// descriptor is close-on-exec.
int open_retrying(int dir, const char* name, int flags, mode_t mode = 0);

// Whether a call that a signal interrupted (EINTR) is to be made again: not
// once a signal that ends the run has come, so that the run ends.
bool again_after(int err);

// Whether the system stops links to files their maker may not read and
// write: /proc/sys/fs/protected_hardlinks reads 1, and is a regular file of
// the kernel's own /proc (fstatfs says procfs), opened without waiting or
// following a link. Anything else, or no setting to read, counts as no.
bool hard_links_protected();

// Where a path leads: the folder that holds its last part, held open
// (O_PATH), and that part's name there, which may name nothing.
struct Place {
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place();
  int release();  // gives up the folder's descriptor to the caller

  int folder = -1;
  std::string name{};
  int links = 0;  // the links followed on the way
};

// Why a path cannot be followed, besides the system's error numbers: a
// link that someone else owns, one in a folder that others may change, or
// one with more than one name (hard links), which anyone who may write a
// folder can give it there; or a link in a sticky folder, or a game file in
// a folder others may change, where the system does not protect hard links
// (anyone there may have given it its name).
constexpr int link_of_other_user = -2;
constexpr int link_in_open_folder = -4;
constexpr int link_with_other_names = -5;
constexpr int hard_links_unprotected = -6;
// A folder on the way that stands in a folder others may write: any of
// them may have put another folder at its name (in a sticky folder, only
// at a name of their own).
constexpr int folder_in_open_folder = -8;

// Follows path part by part from the current folder (or the root), each
// part opened without following it below the folder held before it, so that
// nothing can be swapped between a check and its use. A link is followed
// only when it and the folder holding it belong to the running user or
// root and no one else may write that folder (unless it is sticky and the
// system protects hard links), and it has no other name; otherwise
// link_of_other_user, link_in_open_folder, hard_links_unprotected or
// link_with_other_names. A folder on the way is entered only when no one
// else may write the folder holding it, or that one is sticky and the
// folder belongs to the running user, root or the holder's owner;
// otherwise folder_in_open_folder. Returns 0 or the failure.
int find_place(const std::string& path, Place& place);

// What open_regular gives when the name holds no regular file, or something
// else took its place after the look.
constexpr int not_regular = -3;
// What it gives for a game file of another account's in a folder that
// others may write, where only the running user, root and the folder's
// owner are trusted to have put it.
constexpr int owner_not_trusted = -7;

// What a file opened by open_regular is: one of the run's own temporary
// files; a game file read for data (USERFILE.VZ), trusted whoever owns it;
// or a game file whose content decides (CONFIG10.VZ) or that a run replaces,
// trusted only from the owners said above.
enum class FileUse { temporary, data, decides };

// Opens the regular file at name in folder with flags (plus O_NOCTTY and
// O_NONBLOCK). The name is opened without following it (O_PATH), that
// descriptor looked at, and only a regular file opened, through that very
// descriptor (/proc/self/fd), so that nothing swapped in at the name since
// the look is ever opened. Where /proc is missing, the file is opened by
// its name (O_NOFOLLOW) and must be the one looked at; a FIFO swapped in at
// that moment is opened without waiting and closed at once; so it is where
// /proc/self/fd is not on the kernel's own /proc. A game file (data or
// decides) is refused, whatever its link count, when anyone but the running
// user and root may have given it the name (the folder belongs to someone
// else or others may write it, sticky or not) and the system does not
// protect hard links (hard_links_protected): hard_links_unprotected. One
// that decides is refused in a folder others may write (a group or other
// write bit, sticky or not; an ACL that lets others write shows in the
// group bits) when it belongs to neither the running user, root nor the
// folder's owner: owner_not_trusted. Returns 0 with fd and st set,
// not_regular, hard_links_unprotected, owner_not_trusted, or the system's
// error number (ENOENT for nothing there); st is set whenever the name
// holds a regular file.
int open_regular(int folder, const std::string& name, int flags, int& fd, struct stat& st,
                 FileUse use = FileUse::temporary);

}  // namespace game_files::posix

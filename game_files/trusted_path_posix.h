// Finding a game file through the links that may be followed, and opening
// it only when it is the regular file looked at. POSIX only; used by the
// game-file implementation.
#pragma once

#include <sys/stat.h>

#include <string>

namespace game_files::posix {

// Retries on EINTR; the descriptor is close-on-exec.
int open_retrying(int dir, const char* name, int flags, mode_t mode = 0);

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
// folder can give it there.
constexpr int link_of_other_user = -2;
constexpr int link_in_open_folder = -4;
constexpr int link_with_other_names = -5;

// Follows path part by part from the current folder (or the root), each
// part opened without following it below the folder held before it, so that
// nothing can be swapped between a check and its use. A link is followed
// only when it and the folder holding it belong to the running user or
// root and no one else may write that folder (unless it is sticky), and it
// has no other name; otherwise link_of_other_user, link_in_open_folder or
// link_with_other_names. Returns 0 or the failure.
int find_place(const std::string& path, Place& place);

// What open_regular gives when the name holds no regular file, or something
// else took its place after the look.
constexpr int not_regular = -3;
// What it gives for a game file with other names (hard links) in a folder
// that someone else may change, where the system lets anyone link a file
// they may not read.
constexpr int hard_link_in_open_folder = -6;

// Whether open_regular refuses a file with other names in a folder that
// others may change: it does for the game's files.
enum class HardLinks { allowed, checked };

// Opens the regular file at name in folder with flags (plus O_NOCTTY and
// O_NONBLOCK). The name is opened without following it (O_PATH), that
// descriptor looked at, and only a regular file opened, through that very
// descriptor (/proc/self/fd), so that nothing swapped in at the name since
// the look is ever opened. Where /proc is missing, the file is opened by
// its name (O_NOFOLLOW) and must be the one looked at; a FIFO swapped in at
// that moment is opened without waiting and closed at once. With
// HardLinks::checked, a file with other names is refused when anyone but
// the running user and root may have given it the name: the folder belongs
// to someone else or others may write it (sticky or not), and the system
// does not stop links to files their maker may not read and write
// (/proc/sys/fs/protected_hardlinks does not read 1). Returns 0 with fd and
// st set, not_regular, hard_link_in_open_folder, or the system's error
// number (ENOENT for nothing there); st is set whenever the name holds a
// regular file.
int open_regular(int folder, const std::string& name, int flags, int& fd, struct stat& st,
                 HardLinks links = HardLinks::allowed);

}  // namespace game_files::posix

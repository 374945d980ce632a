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
// link that someone else owns, or one in a folder that others may change.
constexpr int link_of_other_user = -2;
constexpr int link_in_open_folder = -4;

// Follows path part by part from the current folder (or the root), each
// part opened without following it below the folder held before it, so that
// nothing can be swapped between a check and its use. A link is followed
// only when it and the folder holding it belong to the running user or
// root and no one else may write that folder (unless it is sticky);
// otherwise link_of_other_user or link_in_open_folder. Returns 0 or the
// failure.
int find_place(const std::string& path, Place& place);

// What open_regular gives when the name holds no regular file, or something
// else took its place after the look.
constexpr int not_regular = -3;

// Opens the regular file at name in folder with flags (plus O_NOFOLLOW,
// O_NOCTTY and O_NONBLOCK): it is looked at first without following it and
// opened only when it is a regular file, and the open file must be the one
// looked at. Anything else is never opened, so a device's open cannot act.
// Returns 0 with fd and st set, not_regular, or the system's error number
// (ENOENT for nothing there).
int open_regular(int folder, const std::string& name, int flags, int& fd, struct stat& st);

}  // namespace game_files::posix

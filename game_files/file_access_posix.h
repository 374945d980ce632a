// The owner, group, permission bits and access control list of a file, read
// from one open file and given to another. POSIX only.
#pragma once

#include <sys/stat.h>

#include "game_files/game_file.h"

namespace game_files::posix {

// The access of the open file fd, whose status is st.
FileAccess access_of(int fd, const struct stat& st);

// Gives the open file fd exactly that access: owner and group, then the
// bits (never set-ID or sticky), then the ACL, or none (so that a folder's
// default ACL adds nothing). EACCES with cause owner_not_given or
// group_not_given when the running user may not give that owner or group.
// Returns 0 or the system's error number.
int give_access(int fd, const FileAccess& access, Cause& cause);

// The name of a user or group as the system's account files give it, or
// its number.
std::string user_name(std::uint32_t uid);
std::string group_name(std::uint32_t gid);

}  // namespace game_files::posix

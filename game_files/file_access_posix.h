// The owner, group, permission bits and access control list of a file, read
// from one open file and given to another. POSIX only.
#pragma once

#include <sys/stat.h>

#include "game_files/game_file.h"

namespace game_files::posix {

// The access of the open file fd, whose status is st.
FileAccess access_of(int fd, const struct stat& st);

// Gives the open file fd, made with the bits 0600, that access but for its
// bits: owner and group, then the ACL, or none (so that a folder's default
// ACL adds nothing). Until the ACL is set the group and other bits stay 0,
// so that an inherited default ACL is masked to nothing; setting it sets
// the group bits from its mask, and from then on the file lets in exactly
// whom the access lets in. EACCES with cause owner_not_given or
// group_not_given when the running user may not give that owner or group.
// Returns 0 or the system's error number.
int give_access(int fd, const FileAccess& access, Cause& cause);

// Gives the open file fd the access's bits (never set-ID or sticky), after
// give_access: for a file with an ACL they are the bits it has already.
// Returns 0 or the system's error number.
int give_bits(int fd, const FileAccess& access);

// The first field of the line whose third field is id in an account file
// of the form of /etc/passwd and /etc/group, or id's number when no line
// has it (or the file cannot be read).
std::string name_in(const char* file, std::uint32_t id);

// The name of a user or group as the system's account files give it, or
// its number.
std::string user_name(std::uint32_t uid);
std::string group_name(std::uint32_t gid);

}  // namespace game_files::posix

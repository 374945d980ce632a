#include "game_files/file_access_posix.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace game_files::posix {
namespace {

// Where Linux keeps a file's ACL; the attribute holds the whole list in the
// kernel's own form, so copying it copies the ACL exactly.
constexpr const char* acl_attribute = "system.posix_acl_access";

bool no_acl_here(int err) { return err == ENODATA || err == ENOTSUP || err == EOPNOTSUPP; }

std::string acl_of(int fd) {
  for (;;) {
    ssize_t size = fgetxattr(fd, acl_attribute, nullptr, 0);
    if (size <= 0) return {};
    std::string acl(static_cast<std::size_t>(size), '\0');
    ssize_t got = fgetxattr(fd, acl_attribute, acl.data(), acl.size());
    if (got >= 0) {
      acl.resize(static_cast<std::size_t>(got));
      return acl;
    }
    if (errno != ERANGE) return {};  // grown meanwhile: ask again
  }
}

int give_owner(int fd, const FileAccess& access) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  if (st.st_uid == access.owner && st.st_gid == access.group) return 0;
  // Only root may give a file away; a member of a group may set that group.
  if (st.st_uid != access.owner && geteuid() != 0) return EACCES;
  if (fchown(fd, access.owner, access.group) != 0) return errno == EPERM ? EACCES : errno;
  return 0;
}

int give_acl(int fd, const std::string& acl) {
  if (acl.empty()) return fremovexattr(fd, acl_attribute) == 0 || no_acl_here(errno) ? 0 : errno;
  return fsetxattr(fd, acl_attribute, acl.data(), acl.size(), 0) == 0 ? 0 : errno;
}

}  // namespace

FileAccess access_of(int fd, const struct stat& st) {
  return {.known = true, .owner = st.st_uid, .group = st.st_gid, .mode = st.st_mode & 0777u, .acl = acl_of(fd)};
}

int give_access(int fd, const FileAccess& access) {
  if (int err = give_owner(fd, access)) return err;
  if (fchmod(fd, access.mode & 0777u) != 0) return errno;
  return give_acl(fd, access.acl);
}

}  // namespace game_files::posix

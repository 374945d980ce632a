#include "game_files/file_access_posix.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace game_files::posix {
namespace {

// Where Linux keeps a file's ACL; the attribute holds the whole list in the
// kernel's own form, so copying it copies the ACL exactly.
constexpr const char* acl_attribute = "system.posix_acl_access";

// NOLINTNEXTLINE(misc-redundant-expression): ENOTSUP is EOPNOTSUPP on Linux, not on every system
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

int give_owner(int fd, const FileAccess& access, Cause& cause) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return errno;
  if (st.st_uid == access.owner && st.st_gid == access.group) return 0;
  // Only root may give a file away; a member of a group may set that group.
  cause = st.st_uid != access.owner ? Cause::owner_not_given : Cause::group_not_given;
  if (st.st_uid != access.owner && geteuid() != 0) return EACCES;
  if (fchown(fd, access.owner, access.group) != 0) return errno == EPERM ? EACCES : errno;
  cause = Cause::system;
  return 0;
}

// The whole of a small system file, or as much as could be read of it.
std::string contents_of(const char* file) {
  std::string text;
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

int give_acl(int fd, const std::string& acl) {
  if (acl.empty()) return fremovexattr(fd, acl_attribute) == 0 || no_acl_here(errno) ? 0 : errno;
  return fsetxattr(fd, acl_attribute, acl.data(), acl.size(), 0) == 0 ? 0 : errno;
}

}  // namespace

// Read directly, as a program linked statically cannot load the system's
// name services.
std::string name_in(const char* file, std::uint32_t id) {
  std::string wanted = std::to_string(id);
  const std::string text = contents_of(file);
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    std::size_t first = line.find(':');
    std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    std::size_t third = second == std::string_view::npos ? second : line.find(':', second + 1);
    if (third != std::string_view::npos && line.compare(second + 1, third - second - 1, wanted) == 0)
      return std::string(line.substr(0, first));
  }
  return wanted;
}

FileAccess access_of(int fd, const struct stat& st) {
  return {.known = true, .owner = st.st_uid, .group = st.st_gid, .mode = st.st_mode & 0777u, .acl = acl_of(fd),
          .device = st.st_dev, .inode = st.st_ino};
}

std::string user_name(std::uint32_t uid) { return name_in("/etc/passwd", uid); }
std::string group_name(std::uint32_t gid) { return name_in("/etc/group", gid); }

int give_access(int fd, const FileAccess& access, Cause& cause) {
  cause = Cause::system;
  if (int err = give_owner(fd, access, cause)) return err;
  return give_acl(fd, access.acl);
}

int give_bits(int fd, const FileAccess& access) { return fchmod(fd, access.mode & 0777u) == 0 ? 0 : errno; }

}  // namespace game_files::posix

#include "game_files/trusted_path_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace game_files::posix {

int open_retrying(int dir, const char* name, int flags, mode_t mode) {
  int fd = -1;
  do fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

Place::~Place() {
  if (folder >= 0) ::close(folder);
}

int Place::release() {
  int fd = folder;
  folder = -1;
  return fd;
}

namespace {

constexpr int max_links = 40;  // as the kernel allows in one path

bool trusted_owner(uid_t uid) { return uid == geteuid() || uid == 0; }

// A link is only as safe as the folder it stands in: anyone who may write
// that folder may rename any link into it, whoever made the link. In a
// sticky folder only a link's owner (or the folder's) may move it, but
// anyone may give it another name there where the system lets anyone link
// any file: a link with other names is never followed. An ACL that lets
// others write the folder shows in its group bits (the mask). link is the
// link's own status. Returns 0 or why the link may not be followed.
int check_link(int folder, const struct stat& link) {
  struct stat holder{};
  if (!trusted_owner(link.st_uid)) return link_of_other_user;
  if (link.st_nlink > 1) return link_with_other_names;
  if (fstat(folder, &holder) != 0) return errno;
  const bool others_may_write = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (holder.st_mode & S_ISVTX) == 0;
  return trusted_owner(holder.st_uid) && !others_may_write ? 0 : link_in_open_folder;
}

// The parts of a path, without empty ones and ".".
std::vector<std::string> parts_of(std::string_view path) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return parts;
}

// The link at fd, checked against the folder holding it, read into the
// parts still to walk (the next part last). An absolute target starts again
// at the root: dir is then the root folder.
int follow_link(int fd, const struct stat& st, int& dir, std::vector<std::string>& pending) {
  if (int err = check_link(dir, st)) return err;
  char text[PATH_MAX];
  ssize_t n = readlinkat(fd, "", text, sizeof text - 1);
  if (n <= 0) return n == 0 ? ENOENT : errno;
  std::vector<std::string> more = parts_of(std::string_view(text, static_cast<std::size_t>(n)));
  pending.insert(pending.end(), more.rbegin(), more.rend());
  if (text[0] != '/') return 0;
  ::close(dir);
  dir = open_retrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY);
  return dir < 0 ? errno : 0;
}

}  // namespace

int find_place(const std::string& path, Place& place) {
  int dir = open_retrying(AT_FDCWD, !path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY);
  if (dir < 0) return errno;
  std::vector<std::string> pending = parts_of(path);
  std::reverse(pending.begin(), pending.end());  // the next part last
  std::string name;
  int links = 0;
  int err = 0;
  while (err == 0 && !pending.empty()) {
    std::string part = pending.back();
    pending.pop_back();
    int fd = open_retrying(dir, part.c_str(), O_PATH | O_NOFOLLOW);
    struct stat st{};
    if (fd < 0 && errno == ENOENT && pending.empty()) {
      name = part;  // nothing there (yet)
      break;
    }
    if (fd < 0 || fstat(fd, &st) != 0) {
      err = errno;
    } else if (S_ISLNK(st.st_mode)) {
      err = ++links > max_links ? ELOOP : follow_link(fd, st, dir, pending);
    } else if (pending.empty()) {
      name = part;  // what kind of file it is, the caller looks
    } else if (!S_ISDIR(st.st_mode)) {
      err = ENOTDIR;
    } else {
      std::swap(dir, fd);  // on into the folder
    }
    if (fd >= 0) ::close(fd);
  }
  if (err == 0 && name.empty()) err = EISDIR;  // the path names a folder
  if (err != 0) {
    if (dir >= 0) ::close(dir);
    return err;
  }
  place.folder = dir;
  place.name = name;
  place.links = links;
  return 0;
}

namespace {

// Whether the system stops links to files their maker may not read and
// write. Anything but "1" there, or no setting to read, counts as no.
bool hard_links_stopped() {
  const int fd = open_retrying(AT_FDCWD, "/proc/sys/fs/protected_hardlinks", O_RDONLY);
  if (fd < 0) return false;
  char text[8];
  ssize_t n = 0;
  do n = ::read(fd, text, sizeof text);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  const std::string_view setting(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  return setting == "1\n" || setting == "1";
}

// A file with other names may be another account's link to a file that
// account may not read: anyone who may write the folder may have made it
// there, sticky or not, unless the system stops such links. file is the
// status of the open file itself. Returns 0 or why the file may not be used.
int check_hard_links(int folder, const struct stat& file) {
  if (file.st_nlink <= 1) return 0;
  struct stat holder{};
  if (fstat(folder, &holder) != 0) return errno;
  const bool others_may_write = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (trusted_owner(holder.st_uid) && !others_may_write) return 0;
  return hard_links_stopped() ? 0 : hard_link_in_open_folder;
}

// Opens the file that path_fd (O_PATH) holds, as looked: through
// /proc/self/fd, which goes to that file, not to its name; without /proc,
// by the name, as long as it is still that file.
int reopen(int path_fd, int folder, const std::string& name, int flags, const struct stat& looked, int& fd) {
  flags |= O_NOCTTY | O_NONBLOCK;
  const std::string own = "/proc/self/fd/" + std::to_string(path_fd);
  int file = open_retrying(AT_FDCWD, own.c_str(), flags);
  if (file < 0 && errno == ENOENT) file = open_retrying(folder, name.c_str(), flags | O_NOFOLLOW);  // no /proc
  if (file < 0) return errno == ELOOP || errno == ENXIO ? not_regular : errno;
  struct stat st{};
  if (fstat(file, &st) != 0) {
    int err = errno;
    ::close(file);
    return err;
  }
  if (!S_ISREG(st.st_mode) || st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) {
    ::close(file);  // swapped since the look; the flags kept that open harmless
    return not_regular;
  }
  fd = file;
  return 0;
}

}  // namespace

int open_regular(int folder, const std::string& name, int flags, int& fd, struct stat& st, HardLinks links) {
  const int path_fd = open_retrying(folder, name.c_str(), O_PATH | O_NOFOLLOW);
  if (path_fd < 0) return errno;
  int err = fstat(path_fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : not_regular;
  if (err == 0 && links == HardLinks::checked) err = check_hard_links(folder, st);
  if (err == 0) err = reopen(path_fd, folder, name, flags, st, fd);
  ::close(path_fd);
  return err;
}

}  // namespace game_files::posix

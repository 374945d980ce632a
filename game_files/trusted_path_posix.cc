#include "game_files/trusted_path_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

namespace game_files::posix {

int open_retrying(int dir, const char* name, int flags, mode_t mode) {
  int fd;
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
// sticky folder only a link's owner (or the folder's) may move it. An ACL
// that lets others write the folder shows in its group bits (the mask).
// Returns 0 or why the link may not be followed.
int check_link(int folder, const struct stat& link) {
  struct stat holder;
  if (!trusted_owner(link.st_uid)) return link_of_other_user;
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
    struct stat st;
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

int open_regular(int folder, const std::string& name, int flags, int& fd, struct stat& st) {
  struct stat looked;
  if (fstatat(folder, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISREG(looked.st_mode)) return not_regular;
  fd = open_retrying(folder, name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ELOOP || errno == ENXIO ? not_regular : errno;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return err;
  }
  if (!S_ISREG(st.st_mode) || st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) {
    ::close(fd);  // swapped since the look; the flags kept that open harmless
    return not_regular;
  }
  return 0;
}

}  // namespace game_files::posix

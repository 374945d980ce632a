#include "game_files/trusted_path_posix.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "game_files/end_signal.h"

namespace game_files::posix {

bool again_after(int err) { return err == EINTR && end_signal_came == 0; }

int open_retrying(int dir, const char* name, int flags, mode_t mode) {
  int fd = -1;
  do fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
  while (fd < 0 && again_after(errno));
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

// Whether a group or other write bit lets accounts besides the folder's
// owner and root change what it holds, sticky or not. An ACL that lets
// others write the folder shows in its group bits (the mask).
bool writable_by_others(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// Whether anyone but the running user and root may put a name in the
// folder: it belongs to another account, or others may write it.
bool open_to_others(const struct stat& folder) { return !trusted_owner(folder.st_uid) || writable_by_others(folder); }

// A link is only as safe as the folder it stands in: anyone who may write
// that folder may rename any link into it, whoever made the link. In a
// sticky folder only a link's owner (or the folder's) may move it, but
// anyone may give it another name there where the system lets anyone link
// any file: a link with other names is never followed, and where the
// system does not protect hard links, one with a single name may be the
// name left after its owner replaced the other, so none in a sticky folder
// is followed there. link is the link's own status. Returns 0 or why the
// link may not be followed.
int check_link(int folder, const struct stat& link) {
  struct stat holder{};
  if (!trusted_owner(link.st_uid)) return link_of_other_user;
  if (link.st_nlink > 1) return link_with_other_names;
  if (fstat(folder, &holder) != 0) return errno;
  if (!open_to_others(holder)) return 0;
  if (!trusted_owner(holder.st_uid) || (holder.st_mode & S_ISVTX) == 0) return link_in_open_folder;
  return hard_links_protected() ? 0 : hard_links_unprotected;
}

// A folder on the way is only as safe as the folder holding it: anyone
// who may write that one may rename another folder of theirs to its name;
// in a sticky one, only where the name is theirs. folder is the status of
// the folder to enter. Returns 0 or why it may not be entered.
int check_folder(int holder_fd, const struct stat& folder) {
  struct stat holder{};
  if (fstat(holder_fd, &holder) != 0) return errno;
  if (!writable_by_others(holder)) return 0;
  const bool kept_by_sticky =
      (holder.st_mode & S_ISVTX) != 0 && (trusted_owner(folder.st_uid) || folder.st_uid == holder.st_uid);
  return kept_by_sticky ? 0 : folder_in_open_folder;
}

// Goes on from the folder dir into the part fd (of status st) on the way,
// when it is a folder that may be entered: dir then holds it, and fd the
// folder left. Returns 0 or why not.
int enter_folder(int& dir, int& fd, const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  const int err = check_folder(dir, st);
  if (err == 0) std::swap(dir, fd);
  return err;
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
    } else {
      err = enter_folder(dir, fd, st);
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

// Whether the open file fd is on the kernel's own /proc, not on something
// mounted in its place.
bool on_proc(int fd) {
  struct statfs fs{};
  return fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// A game file may have been given its name by anyone who may put names in
// its folder; where the system does not protect hard links, that name may
// be another account's link to a file that account may not read, whatever
// the link count says now. One whose content decides is trusted there only
// from the running user, root or the folder's owner. file is the status of
// the file itself. Returns 0 or why the file may not be used.
int check_game_file(int folder, const struct stat& file, FileUse use) {
  struct stat holder{};
  if (fstat(folder, &holder) != 0) return errno;
  if (open_to_others(holder) && !hard_links_protected()) return hard_links_unprotected;
  const bool trusted = trusted_owner(file.st_uid) || file.st_uid == holder.st_uid;
  return use == FileUse::decides && writable_by_others(holder) && !trusted ? owner_not_trusted : 0;
}

// Opens the file that path_fd (O_PATH) holds, as looked: through
// /proc/self/fd, which goes to that file, not to its name; without the
// kernel's own /proc there, by the name, as long as it is still that file.
int reopen(int path_fd, int folder, const std::string& name, int flags, const struct stat& looked, int& fd) {
  flags |= O_NOCTTY | O_NONBLOCK;
  const int own = open_retrying(AT_FDCWD, "/proc/self/fd", O_PATH | O_DIRECTORY);
  const bool proc = own >= 0 && on_proc(own);
  int file = proc ? open_retrying(own, std::to_string(path_fd).c_str(), flags) : -1;
  int err = proc ? errno : ENOENT;
  if (own >= 0) ::close(own);
  if (file < 0 && err == ENOENT) {  // no /proc of the kernel's own
    file = open_retrying(folder, name.c_str(), flags | O_NOFOLLOW);
    err = errno;
  }
  if (file < 0) return err == ELOOP || err == ENXIO ? not_regular : err;
  struct stat st{};
  if (fstat(file, &st) != 0) {
    err = errno;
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

bool hard_links_protected() {
  const int fd = open_retrying(AT_FDCWD, "/proc/sys/fs/protected_hardlinks", O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) return false;
  char text[8];
  ssize_t n = 0;
  struct stat st{};
  if (on_proc(fd) && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do n = ::read(fd, text, sizeof text);
    while (n < 0 && again_after(errno));
  }
  ::close(fd);
  const std::string_view setting(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  return setting == "1\n" || setting == "1";
}

int open_regular(int folder, const std::string& name, int flags, int& fd, struct stat& st, FileUse use) {
  const int path_fd = open_retrying(folder, name.c_str(), O_PATH | O_NOFOLLOW);
  if (path_fd < 0) return errno;
  int err = fstat(path_fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : not_regular;
  if (err == 0 && use != FileUse::temporary) err = check_game_file(folder, st, use);
  if (err == 0) err = reopen(path_fd, folder, name, flags, st, fd);
  ::close(path_fd);
  return err;
}

}  // namespace game_files::posix

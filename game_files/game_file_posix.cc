#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <vector>

#include "game_files/error_numbers.h"
#include "game_files/game_file.h"

namespace game_files {

const int error::access_denied = EACCES;

namespace {

int fd_of(Handle h) { return static_cast<int>(h); }

int open_retrying(int dir, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_without_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

// 101 for a full disk, else the errno itself.
int write_error(int err) { return err == ENOSPC || err == EDQUOT ? error::short_write : err; }

// A link is followed only when the user running the program, or root, put
// it there: anyone else who may write the game's folder could otherwise aim
// a run (a nightly one by root, say) at any file on the system.
bool trusted_owner(uid_t uid) { return uid == geteuid() || uid == 0; }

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

// Finds the folder and name of the file that replacing path replaces,
// following the links on the way (of the folders as well as of the file),
// so that the file is replaced and the links stay. Each step opens the part
// itself (O_PATH, no following) below the folder held open before it, so
// nothing can be swapped between a check and its use. A link that someone
// else owns, or one that leads to nothing in a folder that the user does not
// own, is refused with EACCES. On success the folder is left open in dir_fd.
int find_replaced_file(const std::string& path, int& dir_fd, std::string& name) {
  int dir = open_retrying(AT_FDCWD, path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY);
  if (dir < 0) return errno;
  std::vector<std::string> pending = parts_of(path);
  std::reverse(pending.begin(), pending.end());  // the next part last
  int links = 0;
  int err = 0;
  while (err == 0 && !pending.empty()) {
    std::string part = pending.back();
    pending.pop_back();
    const bool last = pending.empty();
    int fd = open_retrying(dir, part.c_str(), O_PATH | O_NOFOLLOW);
    struct stat st;
    if (fd < 0 && errno == ENOENT && last) {
      // Nothing there yet. Through a link, only into a folder of the user's.
      if (links > 0 && (fstat(dir, &st) != 0 || st.st_uid != geteuid())) err = EACCES;
      if (err == 0) name = part;
      break;
    }
    if (fd < 0 || fstat(fd, &st) != 0) {
      err = errno;
    } else if (S_ISLNK(st.st_mode)) {
      char text[PATH_MAX];
      ssize_t n = trusted_owner(st.st_uid) && ++links <= 40 ? readlinkat(fd, "", text, sizeof text - 1) : -1;
      err = n > 0 ? 0 : links > 40 ? ELOOP : EACCES;
      if (err == 0) {
        std::vector<std::string> more = parts_of(std::string_view(text, static_cast<std::size_t>(n)));
        pending.insert(pending.end(), more.rbegin(), more.rend());
        if (text[0] == '/') {
          ::close(dir);
          dir = open_retrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY);
          if (dir < 0) err = errno;
        }
      }
    } else if (last) {
      name = part;  // what kind of file it is, the caller checks
    } else if (!S_ISDIR(st.st_mode)) {
      err = ENOTDIR;
    } else {
      std::swap(dir, fd);  // on into the folder
    }
    if (fd >= 0) ::close(fd);
  }
  if (err == 0 && name.empty()) err = EACCES;  // the path names a folder
  if (err != 0) {
    if (dir >= 0) ::close(dir);
    return err;
  }
  dir_fd = dir;
  return 0;
}

// Checks the file that is to be replaced and gives its status. Only a
// regular file is replaced, and only one that its owner may write and the
// running user may write (root too must respect a file set read-only);
// anything else there (a FIFO, a device, a folder) is access denied and left
// alone. ENOENT when there is nothing.
int check_replaceable(int dir, const std::string& name, struct stat& st) {
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;  // never opened: a device may act on an open
  int fd = open_retrying(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ELOOP || errno == ENXIO ? EACCES : errno;
  // The open file itself decides: it may have changed since the fstatat.
  int err = fstat(fd, &st) == 0 ? 0 : errno;
  ::close(fd);
  if (err != 0) return err;
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return EACCES;
  return 0;
}

// Creates the temporary file ".NAME.XXXXXX" beside the final one, 0600 so
// that others never read it meanwhile.
int create_temporary(int dir, const std::string& final_name, int& fd, std::string& temp_name) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + final_name + ".";
    for (int i = 0; i < 6; ++i) name += letters[entropy() % (sizeof letters - 1)];
    fd = open_retrying(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      temp_name = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A new file gets rw for all, less the umask.
mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string find_game_file(const char* name) {
  struct stat st;
  if (lstat(name, &st) == 0) return name;
  DIR* dir = opendir(".");
  if (dir == nullptr) return name;
  std::string match;
  int matches = 0;
  while (dirent* entry = readdir(dir)) {
    if (same_without_case(entry->d_name, name)) {
      match = entry->d_name;
      ++matches;
    }
  }
  closedir(dir);
  return matches == 1 ? match : std::string(name);
}

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path) {
  close();
  // O_NONBLOCK: a FIFO (or a device) at the name must not hold the open up;
  // the descriptor itself then shows what was opened.
  int fd = open_retrying(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  return opened(fd);
}

int InputFile::read_at(std::uint64_t offset, unsigned char* buffer, std::size_t len) {
  std::size_t got = 0;
  while (got < len) {
    ssize_t n = pread(fd_of(handle_), buffer + got, len - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return error::short_read;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

bool InputFile::fill() {
  for (;;) {
    ssize_t n = ::read(fd_of(handle_), buffer_, sizeof buffer_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n == 0) at_end_ = true;
    if (n <= 0) return false;
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return true;
  }
}

int InputFile::close() {
  if (handle_ == no_handle) return 0;
  int result = ::close(fd_of(handle_)) == 0 ? 0 : errno;
  handle_ = no_handle;
  return result;
}

Replacement::~Replacement() { abandon(); }

int Replacement::begin(const std::string& path) {
  abandon();
  error_ = 0;
  pending_.clear();
  final_name_.clear();
  int dir = -1;
  if (int err = find_replaced_file(path, dir, final_name_)) return err;
  folder_ = dir;
  struct stat old {};
  int check = check_replaceable(dir, final_name_, old);
  bool exists = check == 0;
  int fd = -1;
  int err = exists || check == ENOENT ? create_temporary(dir, final_name_, fd, temp_name_) : check;
  if (err == 0) {
    file_ = fd;
    if (exists && geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Keeping the owner is a courtesy; the file is still written.
    }
    if (fchmod(fd, exists ? (old.st_mode & 07777) : new_file_mode()) != 0) err = errno;
  }
  if (err != 0) abandon();
  return err;
}

int Replacement::flush() {
  if (error_ == 0 && !pending_.empty()) {
    const char* data = pending_.data();
    for (;;) {
      ssize_t n = ::write(fd_of(file_), data, pending_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error_ = write_error(errno);
      else if (static_cast<std::size_t>(n) != pending_.size()) error_ = error::short_write;
      break;
    }
  }
  pending_.clear();
  return error_;
}

int Replacement::commit() {
  int err = flush();
  if (err == 0 && fsync(fd_of(file_)) != 0) err = write_error(errno);  // a full disk may show only here
  if (::close(fd_of(file_)) != 0 && err == 0) err = write_error(errno);
  file_ = no_handle;
  int dir = fd_of(folder_);
  if (err == 0 && renameat(dir, temp_name_.c_str(), dir, final_name_.c_str()) != 0) err = errno;
  if (err == 0) {
    temp_name_.clear();
    // Make the new name itself durable; the file is already whole.
    int sync_fd = open_retrying(dir, ".", O_RDONLY | O_DIRECTORY);
    if (sync_fd >= 0) {
      fsync(sync_fd);
      ::close(sync_fd);
    }
  }
  abandon();
  return err;
}

void Replacement::abandon() {
  if (file_ != no_handle) ::close(fd_of(file_));
  file_ = no_handle;
  if (!temp_name_.empty()) unlinkat(fd_of(folder_), temp_name_.c_str(), 0);
  temp_name_.clear();
  if (folder_ != no_handle) ::close(fd_of(folder_));
  folder_ = no_handle;
}

}  // namespace game_files

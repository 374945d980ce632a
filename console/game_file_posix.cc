#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/game_file.h"

namespace console {

namespace {

// Error number of a write the disk could not take in full.
constexpr int short_write_error = 101;

int open_retrying(int dir, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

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
// own, is refused with EACCES. On success the folder is open in r.dir_fd.
int find_replaced_file(Replacement& r, const std::string& path) {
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
      if (err == 0) r.final_name = part;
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
      r.final_name = part;  // what kind of file it is, the caller checks
    } else if (!S_ISDIR(st.st_mode)) {
      err = ENOTDIR;
    } else {
      std::swap(dir, fd);  // on into the folder
    }
    if (fd >= 0) ::close(fd);
  }
  if (err == 0 && r.final_name.empty()) err = EACCES;  // the path names a folder
  if (err != 0) {
    if (dir >= 0) ::close(dir);
    return err;
  }
  r.dir_fd = dir;
  return 0;
}

// Checks the file that is to be replaced and gives its status. Only a
// regular file is replaced, and only one that its owner may write and the
// running user may write (root too must respect a file set read-only);
// anything else there (a FIFO, a device, a folder) is access denied and left
// alone. ENOENT when there is nothing.
int check_replaceable(const Replacement& r, struct stat& st) {
  if (fstatat(r.dir_fd, r.final_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;  // never opened: a device may act on an open
  int fd = open_retrying(r.dir_fd, r.final_name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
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
int create_temporary(Replacement& r) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + r.final_name + ".";
    for (int i = 0; i < 6; ++i) name += letters[entropy() % (sizeof letters - 1)];
    int fd = open_retrying(r.dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      r.fd = fd;
      r.temp_name = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

mode_t creation_mask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// 101 for a full disk, else the errno itself.
int write_error(int err) { return err == ENOSPC || err == EDQUOT ? short_write_error : err; }

int write_block(int fd, const char* data, std::size_t len) {
  for (;;) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return write_error(errno);
    return static_cast<std::size_t>(n) == len ? 0 : short_write_error;
  }
}

int flush(Replacement& r) {
  if (r.error == 0 && !r.pending.empty()) r.error = write_block(r.fd, r.pending.data(), r.pending.size());
  r.pending.clear();
  return r.error;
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
    if (strcasecmp(entry->d_name, name) == 0) {
      match = entry->d_name;
      ++matches;
    }
  }
  closedir(dir);
  return matches == 1 ? match : std::string(name);
}

int open_existing_file(const std::string& path) {
  // O_NONBLOCK: a FIFO (or a device) at the name must not hold the open up;
  // the descriptor itself then shows what was opened.
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int read_block_at(int fd, unsigned long long offset, unsigned char* buffer, std::size_t len) {
  std::size_t got = 0;
  while (got < len) {
    ssize_t n = pread(fd, buffer + got, len - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return short_read_error;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int close_file(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int next_byte(ByteReader& r) {
  int b = peek_byte(r);
  if (b >= 0) ++r.pos;
  return b;
}

int peek_byte(ByteReader& r) {
  if (r.pos < r.len) return r.buffer[r.pos];
  if (r.at_end || r.error != 0) return -1;
  for (;;) {
    ssize_t n = ::read(r.fd, r.buffer, sizeof r.buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = errno;
      return -1;
    }
    if (n == 0) {
      r.at_end = true;
      return -1;
    }
    r.pos = 0;
    r.len = static_cast<std::size_t>(n);
    return r.buffer[0];
  }
}

int begin_replacement(Replacement& r, const std::string& path, mode_t new_mode) {
  r = Replacement{};
  if (int err = find_replaced_file(r, path)) return err;
  struct stat old {};
  int check = check_replaceable(r, old);
  bool exists = check == 0;
  int err = exists || check == ENOENT ? create_temporary(r) : check;
  if (err != 0) {
    abandon_replacement(r);
    return err;
  }
  if (exists && geteuid() == 0 && fchown(r.fd, old.st_uid, old.st_gid) != 0) {
    // Keeping the owner is a courtesy; the file is still written.
  }
  if (fchmod(r.fd, exists ? (old.st_mode & 07777) : (new_mode & ~creation_mask())) != 0) {
    err = errno;
    abandon_replacement(r);
    return err;
  }
  return 0;
}

int replacement_write(Replacement& r, std::string_view bytes) {
  if (r.error != 0) return r.error;
  r.pending.append(bytes);
  return r.pending.size() >= 4096 ? flush(r) : 0;
}

int commit_replacement(Replacement& r) {
  int err = flush(r);
  if (err == 0 && fsync(r.fd) != 0) err = write_error(errno);  // a full disk may show only here
  if (::close(r.fd) != 0 && err == 0) err = write_error(errno);
  r.fd = -1;
  if (err == 0 && renameat(r.dir_fd, r.temp_name.c_str(), r.dir_fd, r.final_name.c_str()) != 0) err = errno;
  if (err == 0) {
    r.temp_name.clear();
    // Make the new name itself durable; the file is already whole.
    int dir = open_retrying(r.dir_fd, ".", O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
      fsync(dir);
      ::close(dir);
    }
  }
  abandon_replacement(r);
  return err;
}

void abandon_replacement(Replacement& r) {
  if (r.fd >= 0) ::close(r.fd);
  r.fd = -1;
  if (!r.temp_name.empty()) unlinkat(r.dir_fd, r.temp_name.c_str(), 0);
  r.temp_name.clear();
  if (r.dir_fd >= 0) ::close(r.dir_fd);
  r.dir_fd = -1;
}

}  // namespace console

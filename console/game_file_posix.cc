#include <cerrno>
#include <climits>
#include <cstdlib>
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

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is followed only when the user running the program, or root, put
// it there: anyone else who may write the game's folder could otherwise aim
// a run (a nightly one by root, say) at any file on the system.
bool trusted_owner(uid_t uid) { return uid == geteuid() || uid == 0; }

// Follows the allowed links at path to the file that is to be replaced, so
// that the file is replaced and the links stay. A link that someone else
// owns, or one that leads to nothing in a folder the user does not own, is
// refused with EACCES. Each link is opened itself (O_PATH) and read through
// that descriptor, so it cannot be swapped between its check and its reading.
int replacement_target(const std::string& path, std::string& target) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    int fd;
    do fd = ::open(current.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != ENOENT) return errno;
    if (fd < 0) {
      // Nothing there yet. Through a link, only into a folder of the user's.
      struct stat folder;
      if (hops > 0 && stat(folder_of(current).c_str(), &folder) != 0) return errno;
      if (hops > 0 && folder.st_uid != geteuid()) return EACCES;
      target = current;
      return 0;
    }
    struct stat st;
    int err = fstat(fd, &st) == 0 ? 0 : errno;
    if (err == 0 && !S_ISLNK(st.st_mode)) {
      ::close(fd);
      target = current;
      return 0;
    }
    if (err == 0 && !trusted_owner(st.st_uid)) err = EACCES;
    char text[PATH_MAX];
    ssize_t n = err == 0 ? readlinkat(fd, "", text, sizeof text - 1) : 0;
    if (err == 0 && n <= 0) err = n < 0 ? errno : EACCES;
    ::close(fd);
    if (err != 0) return err;
    std::string next(text, static_cast<std::size_t>(n));
    current = next[0] == '/' ? next : folder_of(current) + "/" + next;
  }
  return ELOOP;
}

// Checks the file that is to be replaced and gives its status. Only a
// regular file is replaced, and only one that its owner may write and the
// running user may write (root too must respect a file set read-only);
// anything else there (a FIFO, a device, a folder) is access denied and left
// alone. ENOENT when there is nothing.
int check_replaceable(const std::string& path, struct stat& st) {
  if (lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;  // never opened: a device may act on an open
  int fd;
  do fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ELOOP || errno == ENXIO ? EACCES : errno;
  // The open file itself decides: it may have changed since the lstat.
  int err = fstat(fd, &st) == 0 ? 0 : errno;
  ::close(fd);
  if (err != 0) return err;
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return EACCES;
  return 0;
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
  if (int err = replacement_target(path, r.final_path)) return err;
  struct stat old;
  int err = check_replaceable(r.final_path, old);
  if (err != 0 && err != ENOENT) return err;
  bool exists = err == 0;
  mode_t mode = exists ? (old.st_mode & 07777) : (new_mode & ~creation_mask());
  std::string temp = folder_of(r.final_path) + "/." + base_of(r.final_path) + ".XXXXXX";
  int fd = mkstemp(temp.data());  // created 0600: never readable by others meanwhile
  if (fd < 0) return errno;
  r.fd = fd;
  r.temp_path = temp;
  if (exists && geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Keeping the owner is a courtesy; the file is still written.
  }
  if (fchmod(fd, mode) != 0) {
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
  if (err == 0 && rename(r.temp_path.c_str(), r.final_path.c_str()) != 0) err = errno;
  if (err != 0) {
    abandon_replacement(r);
    return err;
  }
  // Make the new name itself durable; the file is already whole.
  int dir = ::open(folder_of(r.final_path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  r.temp_path.clear();
  return 0;
}

void abandon_replacement(Replacement& r) {
  if (r.fd >= 0) ::close(r.fd);
  r.fd = -1;
  if (!r.temp_path.empty()) unlink(r.temp_path.c_str());
  r.temp_path.clear();
}

}  // namespace console

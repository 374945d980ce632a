#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "game_files/ascii_case.h"
#include "game_files/error_numbers.h"
#include "game_files/file_access_posix.h"
#include "game_files/game_file.h"
#include "game_files/temporary_posix.h"
#include "game_files/trusted_path_posix.h"

namespace game_files {

const int error::access_denied = EACCES;
const int error::file_too_large = EFBIG;
const char* const make_writable_command = "chmod u+w ";

namespace {

using posix::again_after;
using posix::open_retrying;

int fd_of(Handle h) { return static_cast<int>(h); }

// 101 for a full disk, else the errno itself.
int write_error(int err) { return err == ENOSPC || err == EDQUOT ? error::short_write : err; }

// The cause of a failed walk along a path.
Cause place_cause(int err) {
  return err == posix::link_of_other_user       ? Cause::link_of_other_user
         : err == posix::link_in_open_folder    ? Cause::link_in_open_folder
         : err == posix::link_with_other_names  ? Cause::link_with_other_names
         : err == posix::hard_links_unprotected ? Cause::hard_links_unprotected
         : err == posix::folder_in_open_folder  ? Cause::folder_in_open_folder
                                                : Cause::system;
}

// The cause of a game file that open_regular refused to use.
Cause use_cause(int err) {
  return err == posix::hard_links_unprotected ? Cause::hard_links_unprotected
         : err == posix::owner_not_trusted    ? Cause::owner_not_trusted
                                              : Cause::system;
}

// The owner of the open folder when the running user is not it: whom to
// run as to write there.
std::string other_owner_of(int folder) {
  struct stat st{};
  if (fstat(folder, &st) != 0 || st.st_uid == geteuid()) return "";
  return posix::user_name(st.st_uid);
}

// A folder missing on the way or nothing at the end: no file there to read,
// and through a link, none that may be replaced.
bool nothing_there(int err) { return err == ENOENT || err == ENOTDIR; }

// Looks at the file that is to be replaced. Only a regular file is
// replaced, and only one that its owner may write and the running user may
// write (root too must respect a file set read-only): anything else there (a
// FIFO, a device, a folder, a link to nothing) is access denied and left
// alone. Gives the file's access when there is one.
// The cause of a refused open of a regular file for writing: read-only
// whoever runs, or another account's.
Cause write_refusal(const struct stat& st) {
  if ((st.st_mode & S_IWUSR) == 0) return Cause::read_only;
  return geteuid() != 0 && st.st_uid != geteuid() ? Cause::owner_not_given : Cause::system;
}

// Whether a new file that the running user makes in the folder may be
// given the group gid: root, a member, or a folder whose new files get gid
// (set-group-ID).
bool group_may_be_given(int folder, gid_t gid) {
  if (geteuid() == 0 || getegid() == gid) return true;
  struct stat st{};
  if (fstat(folder, &st) == 0 && (st.st_mode & S_ISGID) != 0 && st.st_gid == gid) return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  const int n = getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<std::size_t>(std::max(n, 0)));
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

int check_replaceable(const posix::Place& place, FileAccess& access, Cause& cause, std::string& who) {
  int fd = -1;
  struct stat st{};
  int err = posix::open_regular(place.folder, place.name, O_WRONLY, fd, st, posix::FileUse::decides);
  cause = err == ENOENT               ? Cause::link_to_nothing
          : err == posix::not_regular ? Cause::not_regular
                                      : use_cause(err);
  if (err == ENOENT) return place.links > 0 ? EACCES : 0;
  if (err < 0) {
    if (cause == Cause::owner_not_trusted) who = posix::user_name(st.st_uid);
    return EACCES;
  }
  if (err == EACCES && S_ISREG(st.st_mode)) cause = write_refusal(st);
  if (cause == Cause::owner_not_given) who = posix::user_name(st.st_uid);
  if (err != 0) return err;
  access = posix::access_of(fd, st);
  ::close(fd);
  cause = Cause::read_only;
  return (st.st_mode & S_IWUSR) == 0 ? EACCES : 0;
}

}  // namespace

std::string find_game_file(const char* name) {
  struct stat st{};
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

int InputFile::open(const std::string& path, For use) {
  close();
  failure_ = {};
  posix::Place place;
  if (int err = posix::find_place(path, place)) {
    if (nothing_there(err)) return no_regular_file;
    return fail(err < 0 ? EACCES : err, place_cause(err));
  }
  int fd = -1;
  struct stat st{};
  const posix::FileUse file_use = use == For::settings ? posix::FileUse::decides : posix::FileUse::data;
  int err = posix::open_regular(place.folder, place.name, O_RDONLY, fd, st, file_use);
  if (err == ENOENT || err == posix::not_regular) return no_regular_file;
  if (err < 0) {
    fail(EACCES, use_cause(err));
    if (failure_.cause == Cause::owner_not_trusted) failure_.who = posix::user_name(st.st_uid);
    return EACCES;
  }
  if (err != 0) return fail(err);  // there, but it may not be read
  access_ = posix::access_of(fd, st);
  opened(fd);
  return 0;
}

// NOLINTNEXTLINE(readability-make-member-function-const): a read of the file it owns, as next_byte is
int InputFile::read_at(std::uint64_t offset, unsigned char* buffer, std::size_t len) {
  std::size_t got = 0;
  while (got < len) {
    ssize_t n = pread(fd_of(handle_), buffer + got, len - got, static_cast<off_t>(offset + got));
    if (n < 0 && again_after(errno)) continue;
    if (n < 0) return errno;
    if (n == 0) return error::short_read;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

bool InputFile::fill() {
  for (;;) {
    ssize_t n = ::read(fd_of(handle_), buffer_, sizeof buffer_);
    if (n < 0 && again_after(errno)) continue;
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

int Replacement::begin(const std::string& path, const FileAccess& loaded) {
  abandon();
  error_ = 0;
  failure_ = {};
  pending_.clear();
  posix::Place place;
  if (int err = posix::find_place(path, place)) {
    if (nothing_there(err)) return fail(EACCES, Cause::link_to_nothing);
    return fail(err < 0 ? EACCES : err, place_cause(err));
  }
  posix::remove_stale_temporaries(place.folder, place.name);
  FileAccess old;
  Cause cause = Cause::system;
  std::string who;
  if (int err = check_replaceable(place, old, cause, who)) return fail(err, cause, who);
  // The file at the name is replaced only when it is the one loaded, and
  // its access is taken as it is now: the sysop may have narrowed it since.
  if (loaded.known && old.known && (old.device != loaded.device || old.inode != loaded.inode))
    return fail(EACCES, Cause::not_the_loaded_file);
  const FileAccess& access = old.known ? old : loaded;
  // Given an access, the file is private until it has its ACL, and gets its
  // bits last; a new bulletin gets what any new file gets there.
  int fd = -1;
  if (int err = posix::create_temporary(place.folder, place.name, access.known ? 0600 : 0666, fd, temp_name_)) {
    if (err == EACCES || err == EROFS) return fail(err, Cause::folder_not_writable, other_owner_of(place.folder));
    return fail(err);
  }
  file_ = fd;
  holder_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);  // the lock lives while either is open
  folder_ = place.release();
  final_name_ = place.name;
  int err = holder_ == no_handle ? errno : 0;
  cause = Cause::system;
  if (err == 0 && access.known) err = posix::give_access(fd, access, cause);
  access_ = access;
  if (err == 0) return 0;
  abandon();
  if (cause == Cause::owner_not_given) return fail(err, cause, posix::user_name(access.owner));
  if (cause == Cause::group_not_given) return fail(err, cause, posix::group_name(access.group));
  return fail(err);
}

int Replacement::flush() {
  if (error_ == 0 && !pending_.empty()) {
    const char* data = pending_.data();
    for (;;) {
      ssize_t n = ::write(fd_of(file_), data, pending_.size());
      if (n < 0 && again_after(errno)) continue;
      if (n < 0) error_ = write_error(errno);
      else if (static_cast<std::size_t>(n) != pending_.size()) error_ = error::short_write;
      break;
    }
  }
  pending_.clear();
  return error_;
}

namespace {

// True when name in folder holds the file whose status is written.
bool holds(int folder, const std::string& name, const struct stat& written) {
  struct stat st{};
  return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == written.st_dev &&
         st.st_ino == written.st_ino;
}

}  // namespace

int Replacement::commit() {
  int err = flush();
  // The bits before the sync, so that they reach the disk with the data.
  if (err == 0 && access_.known) err = posix::give_bits(fd_of(file_), access_);
  if (err == 0 && fsync(fd_of(file_)) != 0) err = write_error(errno);  // a full disk may show only here
  struct stat written{};
  if (err == 0 && fstat(fd_of(file_), &written) != 0) err = errno;
  if (::close(fd_of(file_)) != 0 && err == 0) err = write_error(errno);
  file_ = no_handle;
  int dir = fd_of(folder_);
  // Renamed while the holder keeps the lock: until then a run cleaning up
  // sees the file as live.
  if (err == 0 && renameat(dir, temp_name_.c_str(), dir, final_name_.c_str()) != 0) err = errno;
  // Whoever may write the folder may have put another file at the
  // temporary's name just before the rename: then that file took the name.
  if (err == 0 && !holds(dir, final_name_, written)) {
    temp_name_.clear();  // the name is no longer the run's to remove
    abandon();
    return fail(EACCES, Cause::not_in_place);
  }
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
  return err != 0 ? fail(err) : 0;
}

Passing passing_cause(const Failure& failure) {
  if (failure.cause != Cause::system) return Passing::none;
  const int err = failure.error;
  return err == error::short_write || err == ENOSPC || err == EDQUOT ? Passing::disk_full : Passing::none;
}

Cause replace_refusal(const std::string& path) {
  posix::Place place;
  if (posix::find_place(path, place) != 0) return Cause::system;
  struct stat st{};
  if (fstatat(place.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
    const Cause cause = write_refusal(st);
    if (cause != Cause::system) return cause;
    if (!group_may_be_given(place.folder, st.st_gid)) return Cause::group_not_given;
  }
  if (faccessat(place.folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return Cause::folder_not_writable;
  return Cause::system;
}

void remove_stale_copies(const std::string& path) {
  posix::Place place;
  if (posix::find_place(path, place) == 0) posix::remove_stale_temporaries(place.folder, place.name);
}

void Replacement::abandon() {
  if (file_ != no_handle) ::close(fd_of(file_));
  file_ = no_handle;
  if (!temp_name_.empty()) unlinkat(fd_of(folder_), temp_name_.c_str(), 0);
  temp_name_.clear();
  if (holder_ != no_handle) ::close(fd_of(holder_));
  holder_ = no_handle;
  if (folder_ != no_handle) ::close(fd_of(folder_));
  folder_ = no_handle;
}

}  // namespace game_files

#include "game_files/temporary_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "game_files/temporary_name.h"
#include "game_files/trusted_path_posix.h"

namespace game_files::posix {
namespace {

// 0 once the lock is taken, else the error: EWOULDBLOCK when another holds it.
int lock(int fd) {
  int result = 0;
  do result = flock(fd, LOCK_EX | LOCK_NB);
  while (result != 0 && again_after(errno));
  return result == 0 ? 0 : errno;
}

// True when name in folder is still the open file fd.
bool still_named(int folder, const std::string& name, int fd) {
  struct stat at_name{}, open_file{};
  return fstatat(folder, name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open_file) == 0 &&
         at_name.st_dev == open_file.st_dev && at_name.st_ino == open_file.st_ino;
}

}  // namespace

int create_temporary(int folder, const std::string& final_name, mode_t mode, int& fd, std::string& temp_name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = new_temporary_name(final_name);
    int file = open_retrying(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (file < 0 && errno == EEXIST) continue;
    if (file < 0) return errno;
    // Between the create and the lock another run may have taken the file
    // for a stale one: then it is gone or going, and another name is tried.
    const int locked = lock(file);
    if (locked == 0 && still_named(folder, name, file)) {
      fd = file;
      temp_name = name;
      return 0;
    }
    if (locked != 0 && locked != EWOULDBLOCK) {  // no lock to be had (an end signal came): no other name helps
      if (still_named(folder, name, file)) unlinkat(folder, name.c_str(), 0);
      ::close(file);
      return locked;
    }
    ::close(file);
  }
  return EEXIST;
}

void remove_stale_temporaries(int folder, const std::string& final_name) {
  int listing = open_retrying(folder, ".", O_RDONLY | O_DIRECTORY);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!is_temporary_name(name, final_name, NameCase::exact)) continue;
    int fd = -1;
    struct stat st{};
    if (open_regular(folder, name, O_RDONLY, fd, st) != 0) continue;
    // The lock is free only when no writer holds the file open.
    if (lock(fd) == 0 && still_named(folder, name, fd)) unlinkat(folder, name.c_str(), 0);
    ::close(fd);
  }
  closedir(dir);
}

}  // namespace game_files::posix

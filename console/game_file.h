// The file layer both programs share: finding a game file whose name may
// differ in case, reading text files in fixed-size chunks, and replacing a
// file atomically.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace console {

// The path to use for a game file in the current folder: the name itself
// when it exists, otherwise the one entry that matches it without regard to
// case, otherwise the name itself.
std::string find_game_file(const char* name);

// Opens an existing regular file for reading only. Returns the descriptor,
// or -1 when there is no such file, it cannot be read or it is no regular
// file (a folder, say).
int open_existing_file(const std::string& path);
// Reads len bytes at offset. Returns 0, 100 when fewer bytes came (the file
// ends first), or the errno of a failed read.
int read_block_at(int fd, unsigned long long offset, unsigned char* buffer, std::size_t len);
// Closes a file opened for reading. Returns 0 or the errno.
int close_file(int fd);

// Error number of a record read that got less than a whole record.
constexpr int short_read_error = 100;

// Buffered byte reader over an open file. Memory stays fixed whatever the
// file's size.
struct ByteReader {
  int fd = -1;
  unsigned char buffer[4096];
  std::size_t pos = 0;
  std::size_t len = 0;
  bool at_end = false;
  int error = 0;  // errno of a failed read; reading stops there
};

// The next byte, or -1 at the end of the file or after a read error.
int next_byte(ByteReader& r);
// The next byte without taking it, or -1.
int peek_byte(ByteReader& r);

// A file being written under a temporary name beside its final one.
struct Replacement {
  int fd = -1;
  int dir_fd = -1;          // the folder of both, held open
  std::string final_name;   // what is replaced (a symbolic link's target)
  std::string temp_name;
  std::string pending;     // bytes not yet written
  int error = 0;           // first failure: 101 or an errno
};

// Starts replacing path: creates the temporary file in the same folder with
// the old file's permission bits, or new_mode less the umask for a new file.
// Links on the way are followed only when they belong to the running user or
// to root, and a dangling one only into a folder of that user's; only a
// regular file that its owner and the running user may write is replaced.
// Anything else is EACCES and nothing is written. Returns 0 or the errno.
int begin_replacement(Replacement& r, const std::string& path, mode_t new_mode);
// Adds bytes; they reach the disk in blocks. Returns 0 or the failure (101 for
// a short write or a full disk, else the errno), which is kept.
int replacement_write(Replacement& r, std::string_view bytes);
// Writes what is left, syncs, closes and renames over the final path.
// Returns 0 or the failure; on failure the temporary file is gone and the old
// file untouched.
int commit_replacement(Replacement& r);
// Drops the temporary file (after a failure).
void abandon_replacement(Replacement& r);

}  // namespace console

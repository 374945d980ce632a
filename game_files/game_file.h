// The game's files as both programs use them: finding a name that may differ
// in case, reading an existing file, and replacing a file whole. One
// implementation per platform behind these types; the portable parts (the
// buffering) are in game_file.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game_files {

// A platform's handle of an open file or folder.
using Handle = std::intptr_t;
constexpr Handle no_handle = -1;

// The path to use for a game file in the current folder: the name itself
// when it exists, otherwise the one entry that matches it without regard to
// case (ASCII letters only, whatever the locale), otherwise the name itself.
std::string find_game_file(const char* name);

// An existing regular file, open for reading only. Sequential reading goes
// through a buffer of fixed size, whatever the file's size. Closed by close()
// or at the end of its life.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // False when there is no such file, it cannot be read, or it is no regular
  // file (a folder, a FIFO, a device): at once, never waiting on it.
  bool open(const std::string& path);
  // Reads len bytes at offset. Returns 0, error::short_read when fewer came
  // (the file ends first), or the system's error number.
  int read_at(std::uint64_t offset, unsigned char* buffer, std::size_t len);
  // The next byte, or -1 at the end of the file or after a failed read.
  int next_byte();
  // The next byte without taking it, or -1.
  int peek_byte();
  // The system's error number of a failed sequential read, else 0.
  int error() const { return error_; }
  // Returns 0 or the system's error number.
  int close();

 private:
  bool fill();  // reads the next block into the buffer; false at the end or on failure
  bool opened(Handle h);  // takes the open file h, to be read from its start; true

  Handle handle_ = no_handle;
  unsigned char buffer_[4096];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool at_end_ = false;
  int error_ = 0;
};

// A file written under a temporary name beside the one it replaces, put in
// its place whole by commit(). Unless committed, the temporary file is
// removed at the end of its life and the old file stays untouched.
class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();

  // Starts replacing path: the new file gets the old one's permission bits,
  // or the platform's usual ones for a new file. Links on the way are
  // followed only when they belong to the running user or to the system's
  // administrator, a dangling one only into a folder of that user's, and only
  // a regular file that its owner and the running user may write is
  // replaced; anything else is error::access_denied and nothing is written.
  // Returns 0 or the error number.
  int begin(const std::string& path);
  // Adds bytes; they reach the disk in blocks. Returns 0 or the first
  // failure, which is kept: error::short_write for a short write or a full
  // disk, else the system's error number.
  int write(std::string_view bytes);
  // Writes what is left, syncs and puts the new file in place. Returns 0 or
  // the failure; on failure the temporary file is gone and the old file is
  // untouched.
  int commit();

 private:
  int flush();     // writes the pending bytes
  void abandon();  // closes and removes the temporary file

  Handle file_ = no_handle;
  Handle folder_ = no_handle;  // the folder of both files, held open
  std::string final_name_;     // the name replaced, within the folder
  std::string temp_name_;
  std::string pending_;        // bytes not yet written
  int error_ = 0;
};

}  // namespace game_files

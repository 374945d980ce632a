// What a replaced file keeps on Windows beyond its content: the attributes
// a program may set (Hidden, System and the rest) and, on a file system
// that keeps access lists, its access list. The new file is written as a
// temporary file that lets in the running user alone, and gets these just
// before it takes the old one's place, the access list last, so that no
// one reads the new content whom the old file did not let in. Windows only;
// used by the game-file implementation.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game_files/game_file.h"

namespace game_files::win32 {

// A security descriptor that lets in the running user alone, protected from
// what the folder's access list would add, for creating a temporary file.
class UserOnlySecurity {
 public:
  // Builds it. Returns 0, or the error number when it cannot be had.
  int make();
  // For CreateFileW; valid while this lives, after make() succeeded.
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  std::vector<std::uint64_t> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// The attributes a replacement takes from the file it replaces; Archive it
// always gets, as a changed file does, and Read-only never comes to it (a
// read-only file is not replaced).
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY;

// Gives the temporary file open in temp (with FILE_WRITE_ATTRIBUTES,
// READ_CONTROL and WRITE_DAC) what the file at the full path old keeps: its
// attributes, then, where its file system keeps access lists, its access
// list (its own entries and protection; the inherited ones the system
// gives again from the folder, which both share). replace_flags gets the
// ReplaceFileW flags that keep them too: none where the file system keeps
// access lists, so that a merge that fails fails the replace; only the
// access list's errors ignored where it does not (FAT, a share without
// them). Returns 0, or the error number with cause
// Cause::attributes_not_given or Cause::access_list_not_given.
int give_kept_access(const std::wstring& old, HANDLE temp, DWORD& replace_flags, Cause& cause);

}  // namespace game_files::win32

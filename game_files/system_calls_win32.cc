/*
 * Holds the table of Win32 calls, filled with the system's own functions, and decides for
 * with_retries which error numbers are worth another try.
 */
#include "game_files/system_calls_win32.h"

namespace game_files::win32 {

// Filled by position, so the order must stay that of the fields in SystemCalls.
SystemCalls system_calls = {CreateFileW,
                            GetFileAttributesW,
                            ReplaceFileW,
                            MoveFileExW,
                            SetFileInformationByHandle,
                            WriteFile,
                            FlushFileBuffers,
                            GetFileInformationByHandleEx,
                            GetVolumeInformationByHandleW,
                            GetSecurityInfo,
                            SetSecurityInfo,
                            Sleep};

bool held_for_a_moment(int err) { return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION; }

bool held_or_denied_for_a_moment(int err, const std::wstring& path) {
  if (held_for_a_moment(err)) return true;
  if (err != ERROR_ACCESS_DENIED) return false;
  // Attributes that cannot be read count as passing; a read-only file would be denied on every
  // try.
  const DWORD attributes = system_calls.get_file_attributes(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace game_files::win32

// The temporary file a replacement is written to, beside the file it
// replaces (named as temporary_name.h says), shared with no one for as long
// as its writer holds it open, so that a copy left by a killed run can be
// told from a live one. Windows only.
#pragma once

#include <windows.h>

#include <string>

namespace game_files::win32 {

// Creates the temporary file beside the file at the full path final_path,
// new, with the security given (nullptr: what any new file gets there),
// opened for writing, for DELETE access (so that it can be renamed into
// place or removed through the handle) and for reading and changing its
// access list, and shared with no one. Returns 0 with file and temp_path
// set, or the system's error number.
int create_temporary(const std::wstring& final_path, SECURITY_ATTRIBUTES* security, HANDLE& file,
                     std::wstring& temp_path);

// Removes the temporary files of final_path that killed runs left: only
// regular disk files that no one holds open, never a link or a folder of
// such a name, and none while nothing is at final_path.
void remove_stale_temporaries(const std::wstring& final_path);

// Marks the file open in h (with DELETE access) for removal at its close.
bool delete_on_close(HANDLE h);

}  // namespace game_files::win32

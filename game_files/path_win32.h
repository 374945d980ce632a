// Paths as the Windows file functions take and give them: the full and the
// long form, the final path of an open file, the comparison the file system
// makes, the parts of a full path; and the error of the last call. Windows
// only; used by the game-file implementation.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace game_files::win32 {

// Opens shared in every way, so a running game is never held up.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The error of the last call that failed; never 0.
int last_error();

// The full path of a file, so that the replacing is not bound to the
// current folder; the path itself when it cannot be had.
std::wstring full_path(const std::wstring& path);

// The path with its short (8.3) parts in their long form; the path itself
// when that cannot be had.
std::wstring long_path(const std::wstring& path);

// The path of the file open in h as the system found it, after every link,
// junction, mapped or substituted drive on the way ("\\?\C:\...",
// "\\?\UNC\server\share\..."); empty when the system cannot say.
std::wstring final_path_of(HANDLE h);

// Whether two full paths name the same place, as the file system compares
// names: in either form, without regard to case by the system's own
// uppercase table.
bool same_path(std::wstring_view a, std::wstring_view b);

// The folder part of a path, with its separator ("" for a bare name).
std::wstring folder_of(const std::wstring& path);

// Splits a full path into its root ("C:\", "\\server\share\", "\\?\C:\",
// "\\?\UNC\server\share\", "\\?\Volume{...}\") and its parts. False for
// what is not walked: a device ("\\.\NUL"), a relative path.
bool split_path(const std::wstring& path, std::wstring& root, std::vector<std::wstring>& parts);

}  // namespace game_files::win32

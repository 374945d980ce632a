#include "game_files/path_win32.h"

#include <cwctype>

namespace game_files::win32 {
namespace {

// The path in its usual form: "\\?\" (which turns off the system's parsing
// of a path) taken off, "\\?\UNC\server\share" written "\\server\share".
std::wstring usual_form(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + std::wstring(path.substr(8));
  if (path.starts_with(L"\\\\?\\")) return std::wstring(path.substr(4));
  return std::wstring(path);
}

}  // namespace

int last_error() {
  DWORD err = GetLastError();
  return err == 0 ? ERROR_GEN_FAILURE : static_cast<int>(err);
}

std::wstring full_path(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  if (n == 0 || n >= out.size()) return path;
  out.resize(n);
  return out;
}

std::wstring long_path(const std::wstring& path) {
  DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetLongPathNameW(path.c_str(), out.data(), n);
  if (n == 0 || n >= out.size()) return path;
  out.resize(n);
  return out;
}

std::wstring final_path_of(HANDLE h) {
  std::wstring out(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.assign(n, L'\0');  // n counts the terminating null then
  }
  return {};
}

bool same_path(std::wstring_view a, std::wstring_view b) {
  std::wstring left = usual_form(a), right = usual_form(b);
  return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                              static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

std::wstring folder_of(const std::wstring& path) {
  std::size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

namespace {

bool is_sep(wchar_t c) { return c == L'\\' || c == L'/'; }

// The end of count more parts of path from `from` on, with their separator;
// npos when there are fewer or one is empty.
std::size_t past_parts(const std::wstring& path, std::size_t from, int count) {
  for (int i = 0; i < count; ++i) {
    std::size_t sep = path.find_first_of(L"\\/", from);
    if (sep == std::wstring::npos || sep == from) return std::wstring::npos;
    from = sep + 1;
  }
  return from;
}

// Whether a drive ("C:\\") begins at i.
bool drive_at(const std::wstring& path, std::size_t i) {
  return path.size() >= i + 3 && std::iswalpha(path[i]) && path[i + 1] == L':' && is_sep(path[i + 2]);
}

// The length of path's root, or npos for no path the walk takes.
std::size_t root_length(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return past_parts(path, 8, 2);
  if (path.starts_with(L"\\\\?\\")) {
    if (drive_at(path, 4)) return 7;
    return path.compare(4, 7, L"Volume{") == 0 ? past_parts(path, 4, 1) : std::wstring::npos;
  }
  if (path.starts_with(L"\\\\.\\")) return std::wstring::npos;
  if (path.size() > 2 && is_sep(path[0]) && is_sep(path[1])) return past_parts(path, 2, 2);
  return drive_at(path, 0) ? 3 : std::wstring::npos;
}

}  // namespace

bool split_path(const std::wstring& path, std::wstring& root, std::vector<std::wstring>& parts) {
  std::size_t at = root_length(path);
  if (at == std::wstring::npos) return false;
  root = path.substr(0, at);
  parts.clear();
  while (at < path.size()) {
    std::size_t sep = path.find_first_of(L"\\/", at);
    if (sep == std::wstring::npos) sep = path.size();
    if (sep > at) parts.push_back(path.substr(at, sep - at));
    at = sep + 1;
  }
  return true;
}

}  // namespace game_files::win32

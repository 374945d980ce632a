// The game's files on Windows: wide (UTF-16) file functions only, paths
// taken as UTF-8. Error numbers are Windows's own (GetLastError), which for
// files are the numbers DOS used: 2 no such file, 5 access denied, 32 in use.
#include <windows.h>

#include <random>

#include "game_files/error_numbers.h"
#include "game_files/game_file.h"

namespace game_files {

const int error::access_denied = ERROR_ACCESS_DENIED;

namespace {

HANDLE handle_of(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle to_handle(HANDLE h) { return reinterpret_cast<Handle>(h); }

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

int last_error() {
  DWORD err = GetLastError();
  return err == 0 ? ERROR_GEN_FAILURE : static_cast<int>(err);
}

// 101 for a full disk, else the error itself.
int write_error(int err) {
  return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? error::short_write : err;
}

wchar_t ascii_upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool same_without_case(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file a link (symbolic link or junction) at path leads to, as a full
// path; empty with the error when it leads nowhere.
int resolve_link(const std::wstring& path, std::wstring& target) {
  HANDLE h = CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    // A link to nothing is not replaced by a file of ours.
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? ERROR_ACCESS_DENIED : static_cast<int>(err);
  }
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetFinalPathNameByHandleW(h, buffer, sizeof buffer / sizeof buffer[0], FILE_NAME_NORMALIZED);
  int err = n == 0 || n >= sizeof buffer / sizeof buffer[0] ? ERROR_ACCESS_DENIED : 0;
  CloseHandle(h);
  if (err == 0) target.assign(buffer, n);
  return err;
}

// The full path of a file, so that the replacing is not bound to the
// current folder; the path itself when it cannot be had.
std::wstring full_path(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  if (n == 0 || n >= out.size()) return path;
  out.resize(n);
  return out;
}

// Checks the file that replacing path replaces and gives its path (through
// a link, the file it leads to). Only a regular disk file that is not
// read-only and that the program may open for writing and deleting is
// replaced: a read-only file is access denied, one that another program holds
// open without sharing is a sharing violation, and a folder or a device is
// access denied. ERROR_FILE_NOT_FOUND when there is nothing.
int check_replaceable(const std::wstring& path, std::wstring& target) {
  target = path;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (int err = resolve_link(path, target)) return err;
    attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))
    return ERROR_ACCESS_DENIED;
  HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, share_all, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  int err = GetFileType(h) == FILE_TYPE_DISK ? 0 : ERROR_ACCESS_DENIED;
  CloseHandle(h);
  return err;
}

// The folder part of a path, with its separator ("" for a bare name).
std::wstring folder_of(const std::wstring& path) {
  std::size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

// Creates the temporary file ".NAME.XXXXXX" beside the final one, new, and
// shared with no one while it is written.
int create_temporary(const std::wstring& final_path, HANDLE& file, std::wstring& temp_path) {
  static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  std::wstring folder = folder_of(final_path);
  std::wstring name = final_path.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = folder + L"." + name + L".";
    for (int i = 0; i < 6; ++i) candidate += letters[entropy() % (sizeof letters / sizeof letters[0] - 1)];
    file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      temp_path = candidate;
      return 0;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return last_error();
  }
  return ERROR_FILE_EXISTS;
}

// Why ReplaceFileW failed: its own codes (1175, 1176) say only that the old
// file stayed; the cause is what opening that file for replacing says now.
int replace_error(const std::wstring& final_path) {
  DWORD err = GetLastError();
  if (err != ERROR_UNABLE_TO_REMOVE_REPLACED && err != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return static_cast<int>(err);
  std::wstring target;
  int cause = check_replaceable(final_path, target);
  return cause != 0 ? cause : ERROR_ACCESS_DENIED;
}

}  // namespace

std::string find_game_file(const char* name) {
  std::wstring wanted = wide(name);
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(wanted.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return name;
  FindClose(h);
  // The name matched on its long name, not only on a short 8.3 one.
  if (!same_without_case(found.cFileName, wanted)) return name;
  return narrow(found.cFileName);
}

InputFile::~InputFile() { close(); }

int InputFile::open(const std::string& path) {
  close();
  // Read only, and shared in every way, so a running game is never held up.
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return no_regular_file;
  if (GetFileType(h) != FILE_TYPE_DISK) {  // a pipe or a device under the name
    CloseHandle(h);
    return no_regular_file;
  }
  opened(to_handle(h));
  return 0;
}

int InputFile::read_at(std::uint64_t offset, unsigned char* buffer, std::size_t len) {
  std::size_t got = 0;
  while (got < len) {
    OVERLAPPED at{};
    std::uint64_t position = offset + got;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD n = 0;
    if (!ReadFile(handle_of(handle_), buffer + got, static_cast<DWORD>(len - got), &n, &at)) {
      DWORD err = GetLastError();
      return err == ERROR_HANDLE_EOF ? error::short_read : static_cast<int>(err);
    }
    if (n == 0) return error::short_read;
    got += n;
  }
  return 0;
}

bool InputFile::fill() {
  DWORD n = 0;
  if (!ReadFile(handle_of(handle_), buffer_, sizeof buffer_, &n, nullptr)) {
    DWORD err = GetLastError();
    if (err == ERROR_HANDLE_EOF) at_end_ = true;
    else error_ = static_cast<int>(err);
    return false;
  }
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  pos_ = 0;
  len_ = n;
  return true;
}

int InputFile::close() {
  if (handle_ == no_handle) return 0;
  int result = CloseHandle(handle_of(handle_)) ? 0 : last_error();
  handle_ = no_handle;
  return result;
}

Replacement::~Replacement() { abandon(); }

int Replacement::begin(const std::string& path, const FileAccess&) {
  abandon();
  error_ = 0;
  pending_.clear();
  std::wstring target;
  int check = check_replaceable(full_path(wide(path)), target);
  if (check != 0 && check != ERROR_FILE_NOT_FOUND) return check;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temp;
  if (int err = create_temporary(target, file, temp)) return err;
  file_ = to_handle(file);
  final_name_ = narrow(target);
  temp_name_ = narrow(temp);
  return 0;
}

int Replacement::flush() {
  if (error_ == 0 && !pending_.empty()) {
    DWORD n = 0;
    if (!WriteFile(handle_of(file_), pending_.data(), static_cast<DWORD>(pending_.size()), &n, nullptr))
      error_ = write_error(last_error());
    else if (n != pending_.size())
      error_ = error::short_write;
  }
  pending_.clear();
  return error_;
}

int Replacement::commit() {
  int err = flush();
  if (err == 0 && !FlushFileBuffers(handle_of(file_))) err = write_error(last_error());  // a full disk may show only here
  if (!CloseHandle(handle_of(file_)) && err == 0) err = write_error(last_error());
  file_ = no_handle;
  std::wstring final_path = wide(final_name_);
  std::wstring temp_path = wide(temp_name_);
  if (err == 0) {
    // ReplaceFileW keeps the old file's attributes and security; with no
    // old file the new one is moved into place. The old file is checked
    // again first: another program may have opened it since begin, and a
    // ReplaceFileW that fails may leave a file of its own behind (wine's
    // does).
    std::wstring target;
    int check = check_replaceable(final_path, target);
    if (check != 0 && check != ERROR_FILE_NOT_FOUND) {
      err = check;
    } else if (check == 0) {
      if (!ReplaceFileW(final_path.c_str(), temp_path.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr))
        err = replace_error(final_path);
    } else if (!MoveFileExW(temp_path.c_str(), final_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      err = last_error();
    }
  }
  if (err == 0) temp_name_.clear();
  abandon();
  return err;
}

void Replacement::abandon() {
  if (file_ != no_handle) CloseHandle(handle_of(file_));
  file_ = no_handle;
  if (!temp_name_.empty()) DeleteFileW(wide(temp_name_).c_str());
  temp_name_.clear();
}

void remove_stale_copies(const std::string&) {}

}  // namespace game_files

// The game's files on Windows: wide (UTF-16) file functions only, paths
// taken as UTF-8. Error numbers are Windows's own (GetLastError), which for
// files are the numbers DOS used: 2 no such file, 5 access denied, 32 in use.
// Reading, and replacing through a temporary file put in place whole; the
// links on the way are in trusted_path_win32.cc, the temporary files in
// temporary_win32.cc, what a replaced file keeps in file_access_win32.cc,
// the calls a test may replace and the retries of a file held for a moment
// in system_calls_win32.cc.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "game_files/ascii_case.h"
#include "game_files/error_numbers.h"
#include "game_files/file_access_win32.h"
#include "game_files/game_file.h"
#include "game_files/path_win32.h"
#include "game_files/system_calls_win32.h"
#include "game_files/temporary_win32.h"
#include "game_files/trusted_path_win32.h"
#include "game_files/utf16_win32.h"

namespace game_files {

const int error::access_denied = ERROR_ACCESS_DENIED;
const int error::file_too_large = ERROR_FILE_TOO_LARGE;
const char* const make_writable_command = "attrib -r ";

namespace {

using utf16::narrow;
using utf16::wide;
using win32::last_error;
using win32::share_all;
using win32::system_calls;
using win32::with_retries;

// NOLINTNEXTLINE(performance-no-int-to-ptr): the portable header keeps the handle as an integer
HANDLE handle_of(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle to_handle(HANDLE h) { return reinterpret_cast<Handle>(h); }

// 101 for a full disk, else the error itself.
int write_error(int err) {
  return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? error::short_write : err;
}

// Which failures of opening the replaced file are tried again: none, a
// file held (the look when a replacement begins), or held or denied (the
// look just before the replace).
enum class Retry { none, held, held_or_denied };

// Checks the file that replacing replaces. Only a regular disk file that is
// not read-only and that the program may open for writing and deleting is
// replaced: a read-only file is access denied, one that another program
// holds open without sharing is a sharing violation, and a folder or a
// device is access denied. ERROR_FILE_NOT_FOUND when there is nothing.
int check_replaceable(const std::wstring& path, Cause& cause, Retry retry) {
  cause = Cause::system;
  DWORD attributes = system_calls.get_file_attributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) cause = Cause::not_regular;
  else if (attributes & FILE_ATTRIBUTE_READONLY) cause = Cause::read_only;
  if (cause != Cause::system) return ERROR_ACCESS_DENIED;
  HANDLE h = INVALID_HANDLE_VALUE;
  const auto open = [&] {
    h = system_calls.create_file(path.c_str(), GENERIC_WRITE | DELETE, share_all, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? last_error() : 0;
  };
  const auto passing = [&](int err) {
    return retry == Retry::held_or_denied ? win32::held_or_denied_for_a_moment(err, path)
                                          : retry == Retry::held && win32::held_for_a_moment(err);
  };
  if (int err = with_retries(open, passing)) return err;
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  if (disk) return 0;
  cause = Cause::not_regular;
  return ERROR_ACCESS_DENIED;
}

// Renames the file open in h (with DELETE access) to the full path to,
// replacing what is there.
int rename_open_file(HANDLE h, const std::wstring& to) {
  std::vector<std::uint64_t> storage((sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t)) / 8 + 1);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::copy(to.begin(), to.end(), rename->FileName);
  rename->FileName[to.size()] = L'\0';
  return system_calls.set_file_information(h, FileRenameInfo, rename, static_cast<DWORD>(storage.size() * 8))
             ? 0
             : last_error();
}

// Whether nothing at all stands at the full path.
bool missing(const std::wstring& path) {
  return system_calls.get_file_attributes(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetLastError() == ERROR_FILE_NOT_FOUND;
}

// One ReplaceFileW of final_path by temp_path, with flags. On failure, gone tells
// whether the old file has left its name (as 1176 and 1177 leave it, or a
// program that removed it); while it stands there, the error says why it
// stayed: ReplaceFileW's own codes (1175, 1176, 1177) give no cause, so
// with them the cause is what opening the old file for replacing says now.
int replace_once(const std::wstring& final_path, const std::wstring& temp_path, DWORD flags, bool& gone,
                 Cause& cause) {
  cause = Cause::system;
  if (system_calls.replace_file(final_path.c_str(), temp_path.c_str(), nullptr, flags, nullptr, nullptr)) return 0;
  const int err = last_error();
  gone = missing(final_path);
  if (gone || (err != ERROR_UNABLE_TO_REMOVE_REPLACED && err != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
               err != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2))
    return err;
  int now = check_replaceable(final_path, cause, Retry::none);
  return now != 0 ? now : ERROR_ACCESS_DENIED;
}

// Puts the closed temporary file at temp_path in the place of the file at
// final_path with ReplaceFileW's flags, whatever it answers: tried again while the old file
// is held or denied for a moment; when the old file has left its name, the
// temporary file is moved there (never over a file another program put
// there since). When that fails too, the temporary file is kept: it holds
// the only copy, and cause is Cause::kept_aside.
int put_in_place(const std::wstring& final_path, const std::wstring& temp_path, DWORD flags, Cause& cause) {
  bool gone = false;
  int err = with_retries([&] { return replace_once(final_path, temp_path, flags, gone, cause); },
                         [&](int e) { return !gone && win32::held_or_denied_for_a_moment(e, final_path); });
  if (err == 0 || !gone) return err;
  cause = Cause::system;
  err = with_retries(
      [&] {
        return system_calls.move_file(temp_path.c_str(), final_path.c_str(), MOVEFILE_WRITE_THROUGH) ? 0
                                                                                                      : last_error();
      },
      [&](int e) { return win32::held_or_denied_for_a_moment(e, temp_path); });
  if (err != 0) cause = Cause::kept_aside;
  return err;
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

// The owner rule is POSIX's: use is not looked at here.
int InputFile::open(const std::string& path, For) {
  close();
  failure_ = {};
  access_ = {};  // nothing recorded: a replacement keeps the replaced file's access itself
  std::wstring name = wide(path);
  bool to_nothing = false;
  Cause cause = Cause::system;
  if (int err = win32::check_links(win32::full_path(name), to_nothing, cause)) return fail(err, cause);
  if (to_nothing) return no_regular_file;
  // A folder cannot be opened as a file (access denied): looked at first, so
  // that it is answered as no file rather than as a refusal.
  DWORD attributes = system_calls.get_file_attributes(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return no_regular_file;
  // Read only, and shared in every way, so a running game is never held up.
  HANDLE h = INVALID_HANDLE_VALUE;
  const int err = with_retries(
      [&] {
        h = system_calls.create_file(name.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        return h == INVALID_HANDLE_VALUE ? last_error() : 0;
      },
      win32::held_for_a_moment);
  if (err != 0) {
    // There, but it may not be read now: denied, or held by another program
    // sharing nothing (32) or locked (33) for longer than the retries wait.
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? no_regular_file : fail(err);
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {  // a pipe or a device under the name
    CloseHandle(h);
    return no_regular_file;
  }
  opened(to_handle(h));
  return 0;
}

// NOLINTNEXTLINE(readability-make-member-function-const): a read of the file it owns, as next_byte is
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

// keep is not used on Windows: the new file takes the replaced file's
// attributes and access list as they are at the replace. Until then, where
// there is a file to replace, the temporary file lets in the running user
// alone; a new file gets what any new file gets there.
int Replacement::begin(const std::string& path, const FileAccess&) {
  abandon();
  error_ = 0;
  pending_.clear();
  failure_ = {};
  std::wstring target;
  Cause cause = Cause::system;
  int found = win32::find_final_file(win32::full_path(wide(path)), target, cause);
  if (found != 0 && found != ERROR_FILE_NOT_FOUND) return fail(found, cause);
  int check = found == 0 ? check_replaceable(target, cause, Retry::held) : found;
  if (check != 0 && check != ERROR_FILE_NOT_FOUND) return fail(check, cause);
  win32::remove_stale_temporaries(target);
  win32::UserOnlySecurity user_only;
  SECURITY_ATTRIBUTES* security = nullptr;
  if (check == 0) {
    if (int err = user_only.make()) return fail(err, Cause::access_list_not_given);
    security = user_only.attributes();
  }
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temp;
  if (int err = win32::create_temporary(target, security, file, temp)) return fail(err);
  file_ = to_handle(file);
  final_name_ = narrow(target);
  temp_name_ = narrow(temp);
  return 0;
}

int Replacement::flush() {
  if (error_ == 0 && !pending_.empty()) {
    DWORD n = 0;
    if (!system_calls.write_file(handle_of(file_), pending_.data(), static_cast<DWORD>(pending_.size()), &n, nullptr))
      error_ = write_error(last_error());
    else if (n != pending_.size())
      error_ = error::short_write;
  }
  pending_.clear();
  return error_;
}

int Replacement::commit() {
  Cause cause = Cause::system;
  int err = flush();
  if (err == 0 && !system_calls.flush_file_buffers(handle_of(file_))) err = write_error(last_error());  // a full disk may show only here
  std::wstring final_path = wide(final_name_);
  std::wstring temp_path = wide(temp_name_);
  if (err == 0) {
    // The old file is checked again first: another program may have opened
    // it since begin, and a ReplaceFileW that fails may leave a file of its
    // own behind (wine's does).
    int check = check_replaceable(final_path, cause, Retry::held_or_denied);
    if (check != 0 && check != ERROR_FILE_NOT_FOUND) {
      err = check;
    } else if (check == 0) {
      // The new file takes the old one's attributes and access list first,
      // through our handle, and ReplaceFileW keeps them, or fails, with the
      // flags given; the owner stays the one who created the temporary
      // file, the running user. ReplaceFileW opens the temporary file
      // sharing nothing, so our handle must be closed first; in the short
      // time between, a remove_stale_copies of another run could take the
      // file for a stale one and remove it (never while the old file is
      // gone), and then the replacing fails and the old file stays.
      DWORD flags = 0;
      err = win32::give_kept_access(final_path, handle_of(file_), flags, cause);
      if (err == 0) {
        if (!CloseHandle(handle_of(file_))) err = write_error(last_error());
        file_ = no_handle;
      }
      if (err == 0) err = put_in_place(final_path, temp_path, flags, cause);
    } else {
      // No old file: renamed into place through our own handle, unshared
      // to the end; tried again as a replace is, should a file another
      // program holds have come to the name meanwhile. A file that was there
      // at begin and has gone since leaves the new one the running user's
      // alone: no access is known that others may have.
      err = with_retries([&] { return rename_open_file(handle_of(file_), final_path); },
                         [&](int e) { return win32::held_or_denied_for_a_moment(e, final_path); });
    }
  }
  std::string kept;
  if (cause == Cause::kept_aside) kept.swap(temp_name_);  // the only copy: not removed
  if (err == 0) temp_name_.clear();
  abandon();
  return err != 0 ? fail(err, cause, kept) : 0;
}

void Replacement::abandon() {
  if (file_ != no_handle) {
    // Removed through the handle, so the name is never free for another
    // run while it is still ours.
    if (!temp_name_.empty() && win32::delete_on_close(handle_of(file_))) temp_name_.clear();
    CloseHandle(handle_of(file_));
  }
  file_ = no_handle;
  if (!temp_name_.empty()) DeleteFileW(wide(temp_name_).c_str());
  temp_name_.clear();
}

Passing passing_cause(const Failure& failure) {
  if (failure.cause != Cause::system) return Passing::none;
  const int err = failure.error;
  if (err == error::short_write || err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL) return Passing::disk_full;
  return win32::held_for_a_moment(err) ? Passing::file_held : Passing::none;
}

Cause replace_refusal(const std::string& path) {
  std::wstring target;
  Cause cause = Cause::system;
  if (win32::find_final_file(win32::full_path(wide(path)), target, cause) != 0) return Cause::system;
  const DWORD attributes = system_calls.get_file_attributes(target.c_str());
  const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return read_only ? Cause::read_only : Cause::system;
}

void remove_stale_copies(const std::string& path) {
  std::wstring target;
  Cause cause = Cause::system;
  int found = win32::find_final_file(win32::full_path(wide(path)), target, cause);
  if (found == 0 || found == ERROR_FILE_NOT_FOUND) win32::remove_stale_temporaries(target);
}

}  // namespace game_files

// The game's files on Windows: wide (UTF-16) file functions only, paths
// taken as UTF-8. Error numbers are Windows's own (GetLastError), which for
// files are the numbers DOS used: 2 no such file, 5 access denied, 32 in use.
#include <windows.h>
#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cwctype>
#include <random>
#include <vector>

#include "game_files/error_numbers.h"
#include "game_files/game_file.h"

namespace game_files {

const int error::access_denied = ERROR_ACCESS_DENIED;
const int error::file_too_large = ERROR_FILE_TOO_LARGE;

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

// The path with its short (8.3) parts in their long form; the path itself
// when that cannot be had.
std::wstring long_path(const std::wstring& path) {
  DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetLongPathNameW(path.c_str(), out.data(), n);
  if (n == 0 || n >= out.size()) return path;
  out.resize(n);
  return out;
}

// The path of the file open in h as the system found it, after every link,
// junction, mapped or substituted drive on the way ("\\?\C:\...",
// "\\?\UNC\server\share\..."); empty when the system cannot say.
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

// The path in its usual form: "\\?\" (which turns off the system's parsing
// of a path) taken off, "\\?\UNC\server\share" written "\\server\share".
std::wstring usual_form(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + std::wstring(path.substr(8));
  if (path.starts_with(L"\\\\?\\")) return std::wstring(path.substr(4));
  return std::wstring(path);
}

// Whether two full paths name the same place, as the file system compares
// names: in either form, without regard to case by the system's own
// uppercase table.
bool same_path(std::wstring_view a, std::wstring_view b) {
  std::wstring left = usual_form(a), right = usual_form(b);
  return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                              static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

// The folder part of a path, with its separator ("" for a bare name).
std::wstring folder_of(const std::wstring& path) {
  std::size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

// ---- Links and whom they may be trusted from.
//
// A link is a name-surrogate reparse point (a symbolic link or a junction):
// the system opens another file in its place. It is followed only when its
// owner is trusted (the running user, the Administrators group or SYSTEM),
// no one else may rewrite it, and the folder that holds it has a trusted
// owner and lets no one else add, remove or rename what is in it, nor change
// who may: anyone who could would choose where the link leads. Each link of
// a chain is checked; folders reached without a link are not.

// The running user's security identifier, read once; empty when it cannot
// be had (then only the Administrators group and SYSTEM are trusted).
const std::vector<unsigned char>& running_user() {
  static const std::vector<unsigned char> user = [] {
    std::vector<unsigned char> out;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return out;
    DWORD n = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &n);
    out.resize(n);
    if (n == 0 || !GetTokenInformation(token, TokenUser, out.data(), n, &n)) out.clear();
    CloseHandle(token);
    return out;
  }();
  return user;
}

bool trusted(PSID sid) {
  const std::vector<unsigned char>& user = running_user();
  if (!user.empty() && EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) return true;
  return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
}

// Rights on a folder that let their holder put another entry in the place
// of one in it, or give itself such rights.
constexpr ACCESS_MASK folder_changing_rights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | WRITE_DAC |
                                               WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// Rights on a link that let their holder rewrite where it leads (setting a
// reparse point takes write-data or write-attributes access), or give itself
// such rights.
constexpr ACCESS_MASK link_changing_rights =
    FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Whether the access list grants any of rights to someone not trusted. No
// list at all grants everything to everyone. Denying entries are not
// counted against an allowing one: that may refuse a link that is in fact
// safe, never the other way.
bool grants_others(const ACL* dacl, ACCESS_MASK rights) {
  if (dacl == nullptr) return true;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(dacl), i, &entry)) return true;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // for what is created inside only
    if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
      return true;  // an allowing entry of another form: not read, so not trusted
    // Both allowing forms start with the mask, then the trustee.
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & rights) != 0 && !trusted(const_cast<DWORD*>(&allowed->SidStart))) return true;
  }
  return false;
}

// Whether the object open in h has a trusted owner and grants no one else
// any of rights.
bool trusted_object(HANDLE h, ACCESS_MASK rights) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &security) != ERROR_SUCCESS)
    return false;
  bool ok = owner != nullptr && trusted(owner) && !grants_others(dacl, rights);
  LocalFree(security);
  return ok;
}

// Opens the object at path itself, a link rather than what it leads to.
HANDLE open_itself(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, share_all, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether the directory entry found is a link. A reparse point that does not
// name its kind (tag 0, which no Windows file system gives; wine shows a
// Unix link to a folder so) is taken for one: following it unchecked could
// only be wrong the unsafe way. Other reparse points (cloud files,
// deduplicated files) are the file itself.
bool is_link(const WIN32_FIND_DATAW& found) {
  if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return IsReparseTagNameSurrogate(found.dwReserved0) || found.dwReserved0 == 0;
}

std::uint16_t u16_at(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32_at(const unsigned char* p) { return u16_at(p) | static_cast<std::uint32_t>(u16_at(p + 2)) << 16; }

// Where a link leads, from its reparse data (REPARSE_DATA_BUFFER: tag,
// length, reserved, then the name offsets and, for a symbolic link, its
// flags, then the names), as a path to walk on: absolute names are the
// system's "\??\C:\..." and become "\\?\C:\..."; a relative symbolic link is
// taken from folder (the link's own, ending in a separator) or, when it
// starts with a separator, from root. ERROR_ACCESS_DENIED for a kind of link
// this program does not follow or data it cannot read.
int link_target(const unsigned char* data, std::size_t size, const std::wstring& root, const std::wstring& folder,
                std::wstring& target) {
  if (size < 16) return ERROR_ACCESS_DENIED;
  std::uint32_t tag = u32_at(data);
  std::size_t end = std::min<std::size_t>(size, 8 + std::size_t{u16_at(data + 4)});
  std::size_t names = 0;
  bool relative = false;
  if (tag == IO_REPARSE_TAG_SYMLINK) {
    if (end < 20) return ERROR_ACCESS_DENIED;
    names = 20;
    relative = (u32_at(data + 16) & SYMLINK_FLAG_RELATIVE) != 0;
  } else if (tag == IO_REPARSE_TAG_MOUNT_POINT) {
    names = 16;
  } else {
    return ERROR_ACCESS_DENIED;
  }
  std::size_t offset = u16_at(data + 8), length = u16_at(data + 10);
  if (length == 0 || offset % 2 != 0 || length % 2 != 0 || names + offset + length > end) return ERROR_ACCESS_DENIED;
  std::wstring name(length / 2, L'\0');
  for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<wchar_t>(u16_at(data + names + offset + 2 * i));
  if (relative) {
    target = name[0] == L'\\' ? root + name.substr(1) : folder + name;
  } else if (name.starts_with(L"\\??\\")) {
    target = L"\\\\?\\" + name.substr(4);
  } else {
    return ERROR_ACCESS_DENIED;  // a name in the system's own space, such as \Device\...
  }
  return 0;
}

// Splits a full path into its root ("C:\", "\\server\share\", "\\?\C:\",
// "\\?\UNC\server\share\", "\\?\Volume{...}\") and its parts. False for
// what is not walked: a device ("\\.\NUL"), a relative path.
bool split_path(const std::wstring& path, std::wstring& root, std::vector<std::wstring>& parts) {
  auto is_sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  std::size_t at = 0;
  auto past_parts = [&](std::size_t from, int count) {  // the end of count more parts, with their separator
    for (int i = 0; i < count; ++i) {
      std::size_t sep = path.find_first_of(L"\\/", from);
      if (sep == std::wstring::npos || sep == from) return std::wstring::npos;
      from = sep + 1;
    }
    return from;
  };
  auto drive_at = [&](std::size_t i) {
    return path.size() >= i + 3 && std::iswalpha(path[i]) && path[i + 1] == L':' && is_sep(path[i + 2]);
  };
  if (path.starts_with(L"\\\\?\\UNC\\")) at = past_parts(8, 2);
  else if (path.starts_with(L"\\\\?\\")) at = drive_at(4) ? 7 : path.compare(4, 7, L"Volume{") == 0 ? past_parts(4, 1)
                                                                                                   : std::wstring::npos;
  else if (path.starts_with(L"\\\\.\\")) at = std::wstring::npos;
  else if (path.size() > 2 && is_sep(path[0]) && is_sep(path[1])) at = past_parts(2, 2);
  else at = drive_at(0) ? 3 : std::wstring::npos;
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

// Longer chains than this are taken for a loop, as the system's own limit
// on reparsing does.
constexpr int max_links = 63;

// Walks the full path part by part, checking each link on the way (see
// above) and going on from where it leads, so that every link of a chain is
// met. Returns 0, ERROR_ACCESS_DENIED for a link that may not be followed,
// or ERROR_CANT_RESOLVE_FILENAME for a loop. to_nothing tells whether the
// name itself is a link to nothing. What is missing on the way ends the
// walk: opening the path finds that out.
int check_links(const std::wstring& path, bool& to_nothing, Cause& cause) {
  to_nothing = false;
  cause = Cause::system;
  std::wstring root;
  std::vector<std::wstring> parts;
  if (!split_path(path, root, parts)) return 0;
  std::vector<std::wstring> pending(parts.rbegin(), parts.rend());  // the next part last
  std::wstring done = root;  // a folder without links, ending in a separator
  int links = 0;
  bool in_target_of_name = false;  // the rest is where the name's own link leads
  while (!pending.empty()) {
    std::wstring part = std::move(pending.back());
    pending.pop_back();
    if (part == L".") continue;
    if (part == L"..") {  // done holds no link, so going up is taking its last part off
      if (done.size() > root.size()) done.resize(done.find_last_of(L"\\/", done.size() - 2) + 1);
      continue;
    }
    std::wstring here = done + part;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(here.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
      to_nothing = in_target_of_name;
      return 0;
    }
    FindClose(search);
    if (!is_link(found)) {
      done = here + L"\\";
      continue;
    }
    if (++links > max_links) return ERROR_CANT_RESOLVE_FILENAME;
    HANDLE link = open_itself(here, READ_CONTROL | FILE_READ_ATTRIBUTES);
    if (link == INVALID_HANDLE_VALUE) return ERROR_ACCESS_DENIED;
    HANDLE folder = open_itself(done, READ_CONTROL);
    const bool link_ok = trusted_object(link, link_changing_rights);
    const bool folder_ok = folder != INVALID_HANDLE_VALUE && trusted_object(folder, folder_changing_rights);
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    if (!link_ok || !folder_ok) cause = link_ok ? Cause::link_in_open_folder : Cause::link_of_other_user;
    std::wstring target;
    int err = link_ok && folder_ok ? 0 : ERROR_ACCESS_DENIED;
    if (err == 0) {
      std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
      DWORD n = 0;
      if (DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), static_cast<DWORD>(data.size()), &n,
                          nullptr)) {
        err = link_target(data.data(), n, root, done, target);
      } else if (GetLastError() == ERROR_NOT_A_REPARSE_POINT) {
        // The system shows the mark of a reparse point but has no data for
        // it (wine's Unix links): where it leads is where opening it goes.
        HANDLE through = CreateFileW(here.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                     nullptr);
        if (through != INVALID_HANDLE_VALUE) {
          target = final_path_of(through);
          CloseHandle(through);
        }
        if (target.empty()) {
          CloseHandle(link);
          to_nothing = pending.empty() || in_target_of_name;
          return 0;
        }
      } else {
        err = ERROR_ACCESS_DENIED;
      }
    }
    CloseHandle(link);
    if (err != 0) return err;
    if (pending.empty()) in_target_of_name = true;
    std::vector<std::wstring> more;
    if (!split_path(target, root, more)) return ERROR_ACCESS_DENIED;
    pending.insert(pending.end(), more.rbegin(), more.rend());
    done = root;
  }
  return 0;
}

// Finds the file that replacing (or reading) path is about: the links on
// the way checked, the path itself when nothing leads elsewhere, else the
// final file's path as the system gives it. ERROR_FILE_NOT_FOUND, with the
// path, when there is nothing there; ERROR_ACCESS_DENIED for a link that
// may not be followed, a link to nothing, or a device or pipe.
int find_final_file(const std::wstring& path, std::wstring& final_file, Cause& cause) {
  final_file = path;
  bool to_nothing = false;
  if (int err = check_links(path, to_nothing, cause)) return err;
  if (to_nothing) {
    cause = Cause::link_to_nothing;  // not replaced by a file of ours
    return ERROR_ACCESS_DENIED;
  }
  HANDLE h = CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  if (GetFileType(h) != FILE_TYPE_DISK) {  // a device or a pipe, here or where a link leads
    CloseHandle(h);
    cause = Cause::not_regular;
    return ERROR_ACCESS_DENIED;
  }
  std::wstring found = final_path_of(h);
  CloseHandle(h);
  // A link the walk did not see (wine shows a Unix link to a file as a
  // plain file), a mapped or substituted drive: the final path names the
  // file itself, so the temporary file goes beside it and the link stays.
  if (!found.empty() && !same_path(found, long_path(path))) final_file = found;
  return 0;
}

// Checks the file that replacing replaces. Only a regular disk file that is
// not read-only and that the program may open for writing and deleting is
// replaced: a read-only file is access denied, one that another program
// holds open without sharing is a sharing violation, and a folder or a
// device is access denied. ERROR_FILE_NOT_FOUND when there is nothing.
int check_replaceable(const std::wstring& path, Cause& cause) {
  cause = Cause::system;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) cause = Cause::not_regular;
  else if (attributes & FILE_ATTRIBUTE_READONLY) cause = Cause::read_only;
  if (cause != Cause::system) return ERROR_ACCESS_DENIED;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, share_all, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  if (disk) return 0;
  cause = Cause::not_regular;
  return ERROR_ACCESS_DENIED;
}

constexpr wchar_t temporary_letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t temporary_suffix = 6;

// Creates the temporary file ".NAME.XXXXXX" beside the final one, new, and
// shared with no one while it lives: that is how remove_stale_copies tells a
// live one from one that a killed run left. DELETE access lets it be renamed
// into place or removed through this handle.
int create_temporary(const std::wstring& final_path, HANDLE& file, std::wstring& temp_path) {
  std::random_device entropy;
  std::wstring folder = folder_of(final_path);
  std::wstring name = final_path.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = folder + L"." + name + L".";
    for (std::size_t i = 0; i < temporary_suffix; ++i)
      candidate += temporary_letters[entropy() % (sizeof temporary_letters / sizeof temporary_letters[0] - 1)];
    file = CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      temp_path = candidate;
      return 0;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return last_error();
  }
  return ERROR_FILE_EXISTS;
}

// Whether name is a temporary file's name for the file called final_name:
// "." + final_name + "." + six ASCII letters or digits.
bool is_temporary_name(std::wstring_view name, std::wstring_view final_name) {
  if (name.size() != final_name.size() + 2 + temporary_suffix || name[0] != L'.' ||
      name[final_name.size() + 1] != L'.')
    return false;
  if (CompareStringOrdinal(name.data() + 1, static_cast<int>(final_name.size()), final_name.data(),
                           static_cast<int>(final_name.size()), TRUE) != CSTR_EQUAL)
    return false;
  for (wchar_t c : name.substr(final_name.size() + 2))
    if (!(c >= L'A' && c <= L'Z') && !(c >= L'a' && c <= L'z') && !(c >= L'0' && c <= L'9')) return false;
  return true;
}

// Marks the file open in h (with DELETE access) for removal at its close.
bool delete_on_close(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

// Removes the temporary files of final_path that killed runs left. A live
// run holds its temporary file open sharing nothing, so opening it fails
// with a sharing violation and it stays; only regular disk files are
// removed, never a link or a folder of such a name.
void remove_stale_beside(const std::wstring& final_path) {
  std::wstring folder = folder_of(final_path);
  std::wstring final_name = final_path.substr(folder.size());
  if (final_name.empty()) return;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder + L"." + final_name + L".*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!is_temporary_name(found.cFileName, final_name) ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
      continue;
    std::wstring path = folder + found.cFileName;
    HANDLE h = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;  // in use (a live run's), or not to be had
    // Under wine a Unix link opens as the file it leads to, whatever the
    // flags, and deleting it would delete that file: what the system found
    // must be at the name itself.
    FILE_ATTRIBUTE_TAG_INFO what{};
    std::wstring opened = final_path_of(h);
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandleEx(h, FileAttributeTagInfo, &what, sizeof what) &&
        !(what.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) && !opened.empty() &&
        same_path(opened, long_path(path)))
      delete_on_close(h);
    CloseHandle(h);
  } while (FindNextFileW(search, &found));
  FindClose(search);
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
  return SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(storage.size() * 8)) ? 0
                                                                                                       : last_error();
}

// Why ReplaceFileW failed: its own codes (1175, 1176) say only that the old
// file stayed; the cause is what opening that file for replacing says now.
int replace_error(const std::wstring& final_path, Cause& cause) {
  DWORD err = GetLastError();
  cause = Cause::system;
  if (err != ERROR_UNABLE_TO_REMOVE_REPLACED && err != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return static_cast<int>(err);
  int now = check_replaceable(final_path, cause);
  return now != 0 ? now : ERROR_ACCESS_DENIED;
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
  failure_ = {};
  access_ = {};  // nothing recorded: a replacement keeps the replaced file's access itself
  std::wstring name = wide(path);
  bool to_nothing = false;
  Cause cause = Cause::system;
  if (int err = check_links(full_path(name), to_nothing, cause)) return fail(err, cause);
  if (to_nothing) return no_regular_file;
  // A folder cannot be opened as a file (access denied): looked at first, so
  // that it is answered as no file rather than as a refusal.
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return no_regular_file;
  // Read only, and shared in every way, so a running game is never held up.
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    int err = last_error();
    // There, but it may not be read now: denied, or held by another program
    // sharing nothing (32) or locked (33).
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? no_regular_file : fail(err);
  }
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

// keep is not used on Windows: ReplaceFileW gives the new file the replaced
// file's attributes and DACL itself.
int Replacement::begin(const std::string& path, const FileAccess&) {
  abandon();
  error_ = 0;
  pending_.clear();
  failure_ = {};
  std::wstring target;
  Cause cause = Cause::system;
  int found = find_final_file(full_path(wide(path)), target, cause);
  if (found != 0 && found != ERROR_FILE_NOT_FOUND) return fail(found, cause);
  int check = found == 0 ? check_replaceable(target, cause) : found;
  if (check != 0 && check != ERROR_FILE_NOT_FOUND) return fail(check, cause);
  remove_stale_beside(target);
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temp;
  if (int err = create_temporary(target, file, temp)) return fail(err);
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
  Cause cause = Cause::system;
  int err = flush();
  if (err == 0 && !FlushFileBuffers(handle_of(file_))) err = write_error(last_error());  // a full disk may show only here
  std::wstring final_path = wide(final_name_);
  std::wstring temp_path = wide(temp_name_);
  if (err == 0) {
    // The old file is checked again first: another program may have opened
    // it since begin, and a ReplaceFileW that fails may leave a file of its
    // own behind (wine's does).
    int check = check_replaceable(final_path, cause);
    if (check != 0 && check != ERROR_FILE_NOT_FOUND) {
      err = check;
    } else if (check == 0) {
      // ReplaceFileW keeps the old file's attributes and DACL, not its
      // owner: the new file's owner is the one who created the temporary
      // file, the running user. It opens the temporary file sharing nothing,
      // so our handle must be closed first; in the short time between, a
      // remove_stale_copies of another run could take the file for a stale
      // one and remove it, and then the replacing fails and the old file
      // stays.
      if (!CloseHandle(handle_of(file_))) err = write_error(last_error());
      file_ = no_handle;
      if (err == 0 && !ReplaceFileW(final_path.c_str(), temp_path.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                    nullptr, nullptr))
        err = replace_error(final_path, cause);
    } else {
      // No old file: renamed into place through our own handle, unshared
      // to the end.
      err = rename_open_file(handle_of(file_), final_path);
    }
  }
  if (err == 0) temp_name_.clear();
  abandon();
  return err != 0 ? fail(err, cause) : 0;
}

void Replacement::abandon() {
  if (file_ != no_handle) {
    // Removed through the handle, so the name is never free for another
    // run while it is still ours.
    if (!temp_name_.empty() && delete_on_close(handle_of(file_))) temp_name_.clear();
    CloseHandle(handle_of(file_));
  }
  file_ = no_handle;
  if (!temp_name_.empty()) DeleteFileW(wide(temp_name_).c_str());
  temp_name_.clear();
}

void remove_stale_copies(const std::string& path) {
  std::wstring target;
  Cause cause = Cause::system;
  int found = find_final_file(full_path(wide(path)), target, cause);
  if (found == 0 || found == ERROR_FILE_NOT_FOUND) remove_stale_beside(target);
}

}  // namespace game_files

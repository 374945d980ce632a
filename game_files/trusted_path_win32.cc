#include "game_files/trusted_path_win32.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game_files/path_win32.h"
#include "game_files/trusted_object_win32.h"

namespace game_files::win32 {
namespace {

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

// Longer chains than this are taken for a loop, as the system's own limit
// on reparsing does.
constexpr int max_links = 63;

// Whether the open link and its folder (done) are owned and open as a link
// to follow may be; when not, cause says which of them is not.
bool link_trusted(HANDLE link, const std::wstring& done, Cause& cause) {
  HANDLE folder = open_itself(done, READ_CONTROL);
  const Trust link_trust = trust_of(link, link_changing_rights);
  const bool link_ok = link_trust == Trust::trusted;
  const bool folder_ok = folder != INVALID_HANDLE_VALUE && trust_of(folder, folder_changing_rights) == Trust::trusted;
  if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
  if (link_ok && folder_ok) return true;
  cause = link_trust == Trust::other_owner      ? Cause::link_of_other_user
          : link_trust == Trust::open_to_others ? Cause::link_open_to_others
                                                : Cause::link_in_open_folder;
  return false;
}

// Where the open link at here leads (link_target), or 0 with nowhere set
// when the system shows it leads to nothing.
int target_of(HANDLE link, const std::wstring& here, const std::wstring& root, const std::wstring& done,
              std::wstring& target, bool& nowhere) {
  std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD n = 0;
  if (DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), static_cast<DWORD>(data.size()), &n,
                      nullptr))
    return link_target(data.data(), n, root, done, target);
  if (GetLastError() != ERROR_NOT_A_REPARSE_POINT) return ERROR_ACCESS_DENIED;
  // The system shows the mark of a reparse point but has no data for it
  // (wine's Unix links): where it leads is where opening it goes.
  HANDLE through = CreateFileW(here.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (through != INVALID_HANDLE_VALUE) {
    target = final_path_of(through);
    CloseHandle(through);
  }
  nowhere = target.empty();
  return 0;
}

// Where the link at here, in the folder done, leads, once the link and its
// folder are found trusted: 0 with target (or nowhere set), else the error
// number, with cause set when trust was refused.
int follow_link(const std::wstring& here, const std::wstring& root, const std::wstring& done, std::wstring& target,
                bool& nowhere, Cause& cause) {
  HANDLE link = open_itself(here, READ_CONTROL | FILE_READ_ATTRIBUTES);
  if (link == INVALID_HANDLE_VALUE) return ERROR_ACCESS_DENIED;
  const int err = link_trusted(link, done, cause) ? target_of(link, here, root, done, target, nowhere)
                                                  : ERROR_ACCESS_DENIED;
  CloseHandle(link);
  return err;
}

}  // namespace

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
    std::wstring target;
    bool nowhere = false;
    if (const int err = follow_link(here, root, done, target, nowhere, cause)) return err;
    if (nowhere) {
      to_nothing = pending.empty() || in_target_of_name;
      return 0;
    }
    if (pending.empty()) in_target_of_name = true;
    std::vector<std::wstring> more;
    if (!split_path(target, root, more)) return ERROR_ACCESS_DENIED;
    pending.insert(pending.end(), more.rbegin(), more.rend());
    done = root;
  }
  return 0;
}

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

}  // namespace game_files::win32

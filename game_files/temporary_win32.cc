#include "game_files/temporary_win32.h"

#include <random>
#include <string_view>

#include "game_files/path_win32.h"

namespace game_files::win32 {
namespace {

constexpr wchar_t temporary_letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t temporary_suffix = 6;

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

}  // namespace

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

bool delete_on_close(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

// A live run holds its temporary file open sharing nothing, so opening it
// fails with a sharing violation and it stays.
void remove_stale_temporaries(const std::wstring& final_path) {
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

}  // namespace game_files::win32

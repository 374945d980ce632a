#include "game_files/temporary_win32.h"

#include "game_files/path_win32.h"
#include "game_files/system_calls_win32.h"
#include "game_files/temporary_name.h"
#include "game_files/utf16_win32.h"

namespace game_files::win32 {

int create_temporary(const std::wstring& final_path, SECURITY_ATTRIBUTES* security, HANDLE& file,
                     std::wstring& temp_path) {
  std::wstring folder = folder_of(final_path);
  std::string name = utf16::narrow(final_path.substr(folder.size()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = folder + utf16::wide(new_temporary_name(name));
    file = system_calls.create_file(candidate.c_str(), GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC, 0, security,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  return system_calls.set_file_information(h, FileDispositionInfo, &disposition, sizeof disposition);
}

// A live run holds its temporary file open sharing nothing, so opening it
// fails with a sharing violation and it stays. While the final file is
// missing, a temporary file may hold its only copy (a replace that failed
// half-way): none is removed then.
void remove_stale_temporaries(const std::wstring& final_path) {
  if (system_calls.get_file_attributes(final_path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  std::wstring folder = folder_of(final_path);
  std::wstring final_name = final_path.substr(folder.size());
  if (final_name.empty()) return;
  const std::string final_utf8 = utf16::narrow(final_name);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder + L"." + final_name + L".*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!is_temporary_name(utf16::narrow(found.cFileName), final_utf8, NameCase::ascii_folded) ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
      continue;
    std::wstring path = folder + found.cFileName;
    HANDLE h = system_calls.create_file(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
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

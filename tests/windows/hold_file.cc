// Test tool: holds a file open while it runs a program, and returns that
// program's exit status. Usage: hold_file read|none FILE PROGRAM [MS|-] [ARGUMENT...]
// "read" shares reading only, as a game or a virus scanner that reads the
// file may; "none" shares nothing. With MS, the file is let go MS
// milliseconds after the program starts, as a scanner or a sync client lets
// go of a file it opened a moment ago; with "-" or nothing, only when the
// program ends. The arguments are passed on as they are (none may hold a
// blank).
#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 4 || (std::wcscmp(argv[1], L"read") != 0 && std::wcscmp(argv[1], L"none") != 0)) {
    std::fwprintf(stderr, L"usage: hold_file read|none FILE PROGRAM [MS|-] [ARGUMENT...]\n");
    return 2;
  }
  // The hold time, when given, comes before the program's arguments.
  const bool timed = argc >= 5 && std::iswdigit(argv[4][0]);
  const bool held_to_end = argc >= 5 && std::wcscmp(argv[4], L"-") == 0;
  std::wstring command = L"\"" + std::wstring(argv[3]) + L"\"";
  for (int i = timed || held_to_end ? 5 : 4; i < argc; ++i) command += L" " + std::wstring(argv[i]);
  DWORD share = std::wcscmp(argv[1], L"read") == 0 ? FILE_SHARE_READ : 0;
  DWORD held_for = timed ? static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)) : INFINITE;
  HANDLE held = CreateFileW(argv[2], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fwprintf(stderr, L"hold_file: cannot open %ls (error %lu)\n", argv[2], GetLastError());
    return 2;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(argv[3], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
    std::fwprintf(stderr, L"hold_file: cannot start %ls (error %lu)\n", argv[3], GetLastError());
    return 2;
  }
  if (WaitForSingleObject(child.hProcess, held_for) == WAIT_TIMEOUT) {
    CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  DWORD status = 2;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  return static_cast<int>(status);
}

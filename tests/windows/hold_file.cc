// Test tool: holds a file open while it runs a program, and returns that
// program's exit status. Usage: hold_file read|none FILE PROGRAM
// "read" shares reading only, as a game or a virus scanner that reads the
// file may; "none" shares nothing.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 || (std::wcscmp(argv[1], L"read") != 0 && std::wcscmp(argv[1], L"none") != 0)) {
    std::fwprintf(stderr, L"usage: hold_file read|none FILE PROGRAM\n");
    return 2;
  }
  DWORD share = std::wcscmp(argv[1], L"read") == 0 ? FILE_SHARE_READ : 0;
  HANDLE held = CreateFileW(argv[2], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fwprintf(stderr, L"hold_file: cannot open %ls (error %lu)\n", argv[2], GetLastError());
    return 2;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(argv[3], nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
    std::fwprintf(stderr, L"hold_file: cannot start %ls (error %lu)\n", argv[3], GetLastError());
    return 2;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(held);
  return static_cast<int>(status);
}

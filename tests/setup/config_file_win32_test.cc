// A save that Windows fails for a passing cause, through the file layer's
// table of calls (game_files/system_calls_win32.h): another program holds
// CONFIG10.VZ (sharing violation 32, lock violation 33) for longer than the
// retries wait, or the disk is full (112, 39). setup asks whether to try
// again; each yes saves anew, a no ends the run as before. The pauses of the
// retries are recorded, not slept.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "game_files/system_calls_win32.h"
#include "setup/config_file.h"
#include "setup_run.h"

namespace setup {
namespace {

namespace win32 = game_files::win32;
using game_files::Passing;

// Calls that match fail with error, times times.
struct Fault {
  DWORD error = 0;
  int times = 0;
  bool fails_now() { return times > 0 && times-- > 0; }
};

Fault open_for_writing;  // CreateFileW of CONFIG10.VZ asking to write it
Fault write;             // WriteFile
std::vector<Passing> asked;  // what each question was asked for
int yes_answers = 0;          // questions answered yes, in order, before a no

bool is_game_file(const wchar_t* path) {
  std::wstring name(path);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return CompareStringOrdinal(name.c_str(), -1, L"CONFIG10.VZ", -1, TRUE) == CSTR_EQUAL;
}

HANDLE WINAPI create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE model) {
  if (is_game_file(name) && (access & GENERIC_WRITE) != 0 && open_for_writing.fails_now()) {
    SetLastError(open_for_writing.error);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(name, access, share, security, disposition, flags, model);
}

BOOL WINAPI write_file(HANDLE h, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (!write.fails_now()) return WriteFile(h, data, size, written, overlapped);
  *written = 0;
  SetLastError(write.error);
  return FALSE;
}

void WINAPI sleep(DWORD) {}

bool answer(const std::string& path, Passing cause) {
  EXPECT_EQ(path, "CONFIG10.VZ");
  asked.push_back(cause);
  return static_cast<int>(asked.size()) <= yes_answers;
}

TEST(ConfigFileWindows, ASaveFailedForAPassingCauseIsTriedAgainWhenAsked) {
  const int beyond_the_retries = 10;  // every try of one save
  struct Case {
    const char* what;
    Fault open;
    Fault write;
    int yes;                       // yes answers before a no
    std::vector<Passing> asked;    // the questions
    int status;
  };
  const Case cases[] = {
      {"held (32) beyond the retries, then let go", {ERROR_SHARING_VIOLATION, beyond_the_retries}, {}, 1,
       {Passing::file_held}, 0},
      {"locked (33) for two saves", {ERROR_LOCK_VIOLATION, 2 * beyond_the_retries}, {}, 2,
       {Passing::file_held, Passing::file_held}, 0},
      {"the disk full (112) once", {}, {ERROR_DISK_FULL, 1}, 1, {Passing::disk_full}, 0},
      {"the disk full (39) once", {}, {ERROR_HANDLE_DISK_FULL, 1}, 1, {Passing::disk_full}, 0},
      {"held, and the sysop leaves", {ERROR_SHARING_VIOLATION, beyond_the_retries}, {}, 0, {Passing::file_held},
       ERROR_SHARING_VIOLATION},
      {"the disk full, and the sysop leaves", {}, {ERROR_DISK_FULL, 1}, 0, {Passing::disk_full}, 101},
      // Not a passing cause: no question, the run ends at once.
      {"access denied", {ERROR_ACCESS_DENIED, 1000}, {}, 1, {}, ERROR_ACCESS_DENIED},
  };
  const win32::SystemCalls saved = win32::system_calls;
  win32::system_calls.create_file = create_file;
  win32::system_calls.write_file = write_file;
  win32::system_calls.sleep = sleep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setup_test::TempFolder folder;
    setup_test::write_file("CONFIG10.VZ", "old\r\n");
    open_for_writing = c.open;
    write = c.write;
    asked.clear();
    yes_answers = c.yes;
    const ConfigSource source{"CONFIG10.VZ", {}};
    const setup_test::SetupRun run =
        setup_test::run_with_keys("", [&] { save_config(source, test_support::sample_record(), answer); });
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(setup_test::read_file("CONFIG10.VZ"), c.status == 0 ? setup_test::sample_file : "old\r\n");
  }
  win32::system_calls = saved;
}

}  // namespace
}  // namespace setup

// The Windows game-file layer when the system's calls fail as Windows's
// documentation says they may and wine does not: the calls are replaced
// through the layer's table (system_calls_win32.h) by stand-ins that fail a
// chosen number of times, doing to the files what the documentation says
// each failure does, then call the system's own. The pauses are recorded,
// not slept.
#include <windows.h>

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "game_files/error_numbers.h"
#include "game_files/game_file.h"
#include "game_files/system_calls_win32.h"
#include "tests/game_files/access_text_win32.h"
#include "tests/game_files/replace_whole.h"
#include "tests/support/test_files.h"

namespace game_files {
namespace {

using test_support::entries_of;
using test_support::read_file;
using test_support::write_file;

// What a failed ReplaceFileW leaves, by its documentation.
enum class Leaves {
  both,            // both files at their names (1175, and any other error)
  no_old_file,     // 1176 without a backup name: the replaced file no longer exists
  old_renamed,     // 1177: the replaced file exists under another name
  old_read_only,   // both, and the replaced file has become read-only meanwhile
};

// A merge of the old file's information into the new one that fails inside
// ReplaceFileW: its access list (the new file opened without WRITE_DAC) or
// its attributes. By the documentation, the replace then fails and both
// files keep their names, unless flags say to ignore that merge's errors.
enum class MergeFails { none, access_list, attributes };

// One call's injected failures: calls that match fail with error, after the
// first skip of them, times times.
struct Fault {
  DWORD error = 0;
  int times = 0;
  int skip = 0;
  int calls = 0;   // calls that matched
  int failed = 0;  // calls failed
  bool fails_now() {
    const bool fails = ++calls > skip && calls <= skip + times;
    failed += fails;
    return fails;
  }
};

struct Faults {
  Fault open;                 // CreateFileW of the game file (for reading or for replacing)
  DWORD open_access = 0;      // only opens asking this access; 0 for any
  Fault replace;              // ReplaceFileW
  Leaves leaves = Leaves::both;
  Fault move;                 // MoveFileExW
  Fault rename;               // SetFileInformationByHandle, renaming
  Fault create_temporary;     // CreateFileW of a new temporary file
  Fault dispose;              // SetFileInformationByHandle, marking for deletion
  Fault write;                // WriteFile
  Fault flush;                // FlushFileBuffers
  Fault open_to_keep;         // CreateFileW of the game file to read what it keeps
  Fault attributes_read;      // GetFileInformationByHandleEx
  Fault attributes_given;     // SetFileInformationByHandle, the attributes
  Fault volume;               // GetVolumeInformationByHandleW
  Fault list_read;            // GetSecurityInfo
  Fault list_given;           // SetSecurityInfo
  bool no_access_lists = false;  // a file system without them (FAT): the access-list calls fail as there
  const wchar_t* old_list = nullptr;  // the old file's security as GetSecurityInfo gives it on Windows, in SDDL
  std::vector<std::wstring> lists_given;  // what each SetSecurityInfo was given: "P " or "U " (protected or
                                          // not) and the list, "(none)" for no list
  MergeFails merge_fails = MergeFails::none;
  std::vector<DWORD> replace_flags;  // the flags of every ReplaceFileW
  std::vector<std::wstring> temporary_security;  // the access list each new temporary file was created with
  std::vector<DWORD> pauses;  // every pause asked for
};
Faults faults;

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The game file the stand-ins fail for.
constexpr wchar_t game_file[] = L"CONFIG10.VZ";
constexpr wchar_t moved_away[] = L"CONFIG10.VZ~replaced";  // where 1177 leaves the old file

std::wstring name_of(const wchar_t* path) {
  std::wstring name(path);
  return name.substr(name.find_last_of(L"\\/") + 1);
}

bool is_game_file(const wchar_t* path) {
  return CompareStringOrdinal(name_of(path).c_str(), -1, game_file, -1, TRUE) == CSTR_EQUAL;
}

bool is_new_temporary(const wchar_t* path, DWORD disposition) {
  return disposition == CREATE_NEW && name_of(path).starts_with(L".CONFIG10.VZ.vztmp-");
}

HANDLE WINAPI create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE model) {
  if (is_game_file(name) && access == (READ_CONTROL | FILE_READ_ATTRIBUTES) && faults.open_to_keep.fails_now()) {
    SetLastError(faults.open_to_keep.error);
    return INVALID_HANDLE_VALUE;
  }
  if (is_new_temporary(name, disposition))
    faults.temporary_security.push_back(security == nullptr ? L"(none)" : access_list_text(security->lpSecurityDescriptor));
  if (is_game_file(name) && (faults.open_access == 0 || faults.open_access == access) && faults.open.fails_now()) {
    SetLastError(faults.open.error);
    return INVALID_HANDLE_VALUE;
  }
  if (is_new_temporary(name, disposition) && faults.create_temporary.fails_now()) {
    SetLastError(faults.create_temporary.error);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(name, access, share, security, disposition, flags, model);
}

BOOL WINAPI replace_file(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                         LPVOID reserved) {
  faults.replace_flags.push_back(flags);
  const DWORD ignored = faults.merge_fails == MergeFails::access_list
                            ? REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS
                            : REPLACEFILE_IGNORE_MERGE_ERRORS;
  if (faults.merge_fails != MergeFails::none && !(flags & ignored)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Wine's own merges nothing: as a Windows one whose merges failed, ignored.
  if (!faults.replace.fails_now()) return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
  std::wstring folder(replaced);
  folder.resize(folder.find_last_of(L'\\') + 1);
  switch (faults.leaves) {
    case Leaves::both: break;
    case Leaves::no_old_file: DeleteFileW(replaced); break;
    case Leaves::old_renamed: MoveFileW(replaced, (folder + moved_away).c_str()); break;
    case Leaves::old_read_only: SetFileAttributesW(replaced, FILE_ATTRIBUTE_READONLY); break;
  }
  SetLastError(faults.replace.error);
  return FALSE;
}

BOOL WINAPI move_file(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!faults.move.fails_now()) return MoveFileExW(from, to, flags);
  SetLastError(faults.move.error);
  return FALSE;
}

BOOL WINAPI set_file_information(HANDLE h, FILE_INFO_BY_HANDLE_CLASS what, LPVOID information, DWORD size) {
  Fault* fault = what == FileRenameInfo        ? &faults.rename
                 : what == FileDispositionInfo ? &faults.dispose
                 : what == FileBasicInfo       ? &faults.attributes_given
                                               : nullptr;
  if (fault == nullptr || !fault->fails_now()) return SetFileInformationByHandle(h, what, information, size);
  SetLastError(fault->error);
  return FALSE;
}

BOOL WINAPI write_file(HANDLE h, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (!faults.write.fails_now()) return WriteFile(h, data, size, written, overlapped);
  *written = 0;
  SetLastError(faults.write.error);
  return FALSE;
}

BOOL WINAPI flush_file_buffers(HANDLE h) {
  if (!faults.flush.fails_now()) return FlushFileBuffers(h);
  SetLastError(faults.flush.error);
  return FALSE;
}

BOOL WINAPI get_file_information(HANDLE h, FILE_INFO_BY_HANDLE_CLASS what, LPVOID information, DWORD size) {
  if (what != FileBasicInfo || !faults.attributes_read.fails_now())
    return GetFileInformationByHandleEx(h, what, information, size);
  SetLastError(faults.attributes_read.error);
  return FALSE;
}

BOOL WINAPI get_volume_information(HANDLE h, LPWSTR name, DWORD name_size, LPDWORD serial, LPDWORD component_length,
                                   LPDWORD flags, LPWSTR system_name, DWORD system_name_size) {
  if (faults.volume.fails_now()) {
    SetLastError(faults.volume.error);
    return FALSE;
  }
  if (!GetVolumeInformationByHandleW(h, name, name_size, serial, component_length, flags, system_name,
                                     system_name_size))
    return FALSE;
  if (faults.no_access_lists && flags != nullptr) *flags &= ~DWORD{FILE_PERSISTENT_ACLS};
  return TRUE;
}

DWORD WINAPI get_security_info(HANDLE h, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID* owner, PSID* group,
                               PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* security) {
  if (faults.no_access_lists) return ERROR_NOT_SUPPORTED;
  if (faults.list_read.fails_now()) return faults.list_read.error;
  if (faults.old_list == nullptr) return GetSecurityInfo(h, type, what, owner, group, dacl, sacl, security);
  // Made as GetSecurityInfo makes its answer: self-relative, freed with LocalFree.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(faults.old_list, SDDL_REVISION_1, security, nullptr))
    return GetLastError();
  BOOL present = FALSE, defaulted = FALSE;
  *dacl = nullptr;
  GetSecurityDescriptorDacl(*security, &present, dacl, &defaulted);
  if (wcsstr(faults.old_list, L"NO_ACCESS_CONTROL") != nullptr) *dacl = nullptr;  // wine's parser: an empty list
  return ERROR_SUCCESS;
}

DWORD WINAPI set_security_info(HANDLE h, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PSID group,
                               PACL dacl, PACL sacl) {
  if (faults.no_access_lists) return ERROR_NOT_SUPPORTED;
  if (faults.list_given.fails_now()) return faults.list_given.error;
  std::wstring given = what & PROTECTED_DACL_SECURITY_INFORMATION     ? L"P "
                       : what & UNPROTECTED_DACL_SECURITY_INFORMATION ? L"U "
                                                                      : L"? ";
  SECURITY_DESCRIPTOR holder;
  InitializeSecurityDescriptor(&holder, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&holder, TRUE, dacl, FALSE);
  faults.lists_given.push_back(dacl == nullptr ? L"(none)" : given + access_list_text(&holder));
  return SetSecurityInfo(h, type, what, owner, group, dacl, sacl);
}

void WINAPI sleep(DWORD ms) { faults.pauses.push_back(ms); }

// A fresh current folder with the stand-ins in place of the system's calls
// for the test's length.
class SystemFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    faults = {};
    saved = win32::system_calls;
    win32::system_calls.create_file = create_file;
    win32::system_calls.replace_file = replace_file;
    win32::system_calls.move_file = move_file;
    win32::system_calls.set_file_information = set_file_information;
    win32::system_calls.write_file = write_file;
    win32::system_calls.flush_file_buffers = flush_file_buffers;
    win32::system_calls.get_file_information = get_file_information;
    win32::system_calls.get_volume_information = get_volume_information;
    win32::system_calls.get_security_info = get_security_info;
    win32::system_calls.set_security_info = set_security_info;
    win32::system_calls.sleep = sleep;
  }
  void TearDown() override {
    win32::system_calls = saved;
    for (const std::string& name : entries_of(folder.folder.path))
      SetFileAttributesW(wide(name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  win32::SystemCalls saved{};
  test_support::CurrentTempFolder folder;
};

// The pauses of n tries: the first n - 1 of the table.
std::vector<DWORD> pauses_of(int tries) {
  return std::vector<DWORD>(std::begin(win32::retry_pauses_ms), std::begin(win32::retry_pauses_ms) + tries - 1);
}

TEST_F(SystemFailures, TheRetriesWaitTwoSecondsInAllOverTenTries) {
  EXPECT_EQ(std::size(win32::retry_pauses_ms), 9u);
  EXPECT_EQ(std::accumulate(std::begin(win32::retry_pauses_ms), std::end(win32::retry_pauses_ms), DWORD{0}), 2000u);
}

// Every documented failure of ReplaceFileW, and of the move that follows
// when the old file has left its name: the game file is never left missing
// while the new one can be put there, the failures that pass are tried
// again, and where nothing works the new content stays in the temporary
// file, named in the failure.
TEST_F(SystemFailures, AFailedReplaceNeverLeavesTheGameFileMissing) {
  constexpr int always = 100;
  struct Case {
    const char* what;
    DWORD error;
    int times;
    Leaves leaves;
    Fault move;     // the move's failures
    int status;
    const char* at_name;  // what the game file holds afterwards; nullptr for none
    int replaces;   // ReplaceFileW calls made
    int moves;      // MoveFileExW calls made
  };
  const Case cases[] = {
      {"1175 once: tried again", ERROR_UNABLE_TO_REMOVE_REPLACED, 1, Leaves::both, {}, 0, "new", 2, 0},
      {"1175 for good", ERROR_UNABLE_TO_REMOVE_REPLACED, always, Leaves::both, {}, ERROR_ACCESS_DENIED, "old", 10, 0},
      {"1176: the old file gone, the new one moved there", ERROR_UNABLE_TO_MOVE_REPLACEMENT, 1, Leaves::no_old_file, {},
       0, "new", 1, 1},
      {"1177: the old file renamed, the new one moved there", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 1,
       Leaves::old_renamed, {}, 0, "new", 1, 1},
      {"1176, the move denied twice", ERROR_UNABLE_TO_MOVE_REPLACEMENT, 1, Leaves::no_old_file,
       {ERROR_ACCESS_DENIED, 2}, 0, "new", 1, 3},
      {"1176, the move held for good", ERROR_UNABLE_TO_MOVE_REPLACEMENT, 1, Leaves::no_old_file,
       {ERROR_SHARING_VIOLATION, always}, ERROR_SHARING_VIOLATION, nullptr, 1, 10},
      {"1177, the move refused", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 1, Leaves::old_renamed,
       {ERROR_INVALID_PARAMETER, always}, ERROR_INVALID_PARAMETER, nullptr, 1, 1},
      {"access denied three times", ERROR_ACCESS_DENIED, 3, Leaves::both, {}, 0, "new", 4, 0},
      {"access denied for good", ERROR_ACCESS_DENIED, always, Leaves::both, {}, ERROR_ACCESS_DENIED, "old", 10, 0},
      {"access denied to a file made read-only", ERROR_ACCESS_DENIED, always, Leaves::old_read_only, {},
       ERROR_ACCESS_DENIED, "old", 1, 0},
      {"a sharing violation nine times", ERROR_SHARING_VIOLATION, 9, Leaves::both, {}, 0, "new", 10, 0},
      {"a sharing violation for good", ERROR_SHARING_VIOLATION, always, Leaves::both, {}, ERROR_SHARING_VIOLATION,
       "old", 10, 0},
      {"a lock violation twice", ERROR_LOCK_VIOLATION, 2, Leaves::both, {}, 0, "new", 3, 0},
      {"an invalid parameter: not tried again", ERROR_INVALID_PARAMETER, 1, Leaves::both, {}, ERROR_INVALID_PARAMETER,
       "old", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder scratch;
    ASSERT_TRUE(SetCurrentDirectoryW(wide(scratch.path).c_str()));
    write_file("CONFIG10.VZ", "old");
    faults = {};
    faults.replace = {c.error, c.times};
    faults.leaves = c.leaves;
    faults.move = c.move;

    Replacement r;
    ASSERT_EQ(r.begin("CONFIG10.VZ"), 0);
    ASSERT_EQ(r.write("new"), 0);
    EXPECT_EQ(r.commit(), c.status);
    EXPECT_EQ(faults.replace.calls, c.replaces);
    EXPECT_EQ(faults.move.calls, c.moves);
    std::vector<DWORD> pauses = pauses_of(c.replaces);
    if (c.moves > 0) {
      const std::vector<DWORD> of_moves = pauses_of(c.moves);  // the move has tries of its own
      pauses.insert(pauses.end(), of_moves.begin(), of_moves.end());
    }
    EXPECT_EQ(faults.pauses, pauses);

    std::vector<std::string> names = entries_of(".");
    std::erase(names, "CONFIG10.VZ~replaced");  // the old file, where 1177 left it
    if (c.at_name != nullptr) {
      EXPECT_EQ(read_file("CONFIG10.VZ"), c.at_name);
      EXPECT_EQ(names, std::vector<std::string>{"CONFIG10.VZ"}) << "no temporary file left";
      EXPECT_NE(r.failure().cause, Cause::kept_aside);
    } else {
      // Nothing could be put at the name: the new content is kept in the
      // temporary file, which the failure names and no clean-up removes.
      EXPECT_EQ(r.failure().cause, Cause::kept_aside);
      EXPECT_EQ(names.size(), 1u);
      if (names.size() != 1) names = {"(no temporary file)"};
      EXPECT_TRUE(names[0].starts_with(".CONFIG10.VZ.vztmp-")) << names[0];
      EXPECT_TRUE(r.failure().who.ends_with("\\" + names[0])) << r.failure().who;
      EXPECT_EQ(read_file(names[0]), "new");
      EXPECT_EQ(r.failure().error, c.status);
      remove_stale_copies("CONFIG10.VZ");
      Replacement next;
      EXPECT_EQ(next.begin("CONFIG10.VZ"), 0);
      std::vector<std::string> now = entries_of(".");
      std::erase(now, "CONFIG10.VZ~replaced");
      EXPECT_EQ(now.size(), 2u) << "the kept file and the next run's own";
      EXPECT_EQ(read_file(names[0]), "new");
    }
    ASSERT_TRUE(SetCurrentDirectoryW(wide(folder.folder.path).c_str()));
  }
}

// A new file (no old one) is renamed into place through its handle: tried
// again as a replace is; on failure nothing is left, as before the save.
TEST_F(SystemFailures, ANewFileIsRenamedIntoPlaceAsAReplaceIs) {
  constexpr int always = 100;
  struct Case {
    const char* what;
    DWORD error;
    int times;
    int status;
    int tries;
  };
  const Case cases[] = {
      {"held twice", ERROR_SHARING_VIOLATION, 2, 0, 3},
      {"denied for good", ERROR_ACCESS_DENIED, always, ERROR_ACCESS_DENIED, 10},
      {"an invalid parameter", ERROR_INVALID_PARAMETER, always, ERROR_INVALID_PARAMETER, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    faults = {};
    faults.rename = {c.error, c.times};
    EXPECT_EQ(replace("CONFIG10.VZ", "new"), c.status);
    EXPECT_EQ(faults.rename.failed + (c.status == 0 ? 1 : 0), c.tries);
    EXPECT_EQ(faults.pauses, pauses_of(c.tries));
    if (c.status == 0) {
      EXPECT_EQ(read_file("CONFIG10.VZ"), "new");
      EXPECT_EQ(entries_of("."), std::vector<std::string>{"CONFIG10.VZ"});
      DeleteFileW(game_file);
    } else {
      EXPECT_EQ(entries_of("."), std::vector<std::string>{});
    }
  }
}

// A temporary file that cannot be made, written or synced ends the save with
// the system's error (a full disk as 101), never tried again: the game file
// stays as it was and no temporary file is left, even when it cannot be
// marked for deletion through its handle.
TEST_F(SystemFailures, AFailedTemporaryFileLeavesTheGameFileAsItWas) {
  constexpr int always = 1000;
  enum class Step { create, write, flush };
  struct Case {
    const char* what;
    Step step;
    DWORD error;
    int times;
    bool dispose_fails;
    int status;
    int calls;  // calls of the step that fails
  };
  const Case cases[] = {
      {"made: denied", Step::create, ERROR_ACCESS_DENIED, always, false, ERROR_ACCESS_DENIED, 1},
      {"made: a full disk", Step::create, ERROR_DISK_FULL, always, false, ERROR_DISK_FULL, 1},
      {"made: its name taken twice", Step::create, ERROR_FILE_EXISTS, 2, false, 0, 3},
      {"made: every name taken", Step::create, ERROR_FILE_EXISTS, always, false, ERROR_FILE_EXISTS, 100},
      {"written: a full disk", Step::write, ERROR_DISK_FULL, always, false, error::short_write, 1},
      {"written: a full disk, not marked for deletion", Step::write, ERROR_HANDLE_DISK_FULL, always, true,
       error::short_write, 1},
      {"written: a device error", Step::write, ERROR_IO_DEVICE, always, false, ERROR_IO_DEVICE, 1},
      {"synced: a full disk", Step::flush, ERROR_DISK_FULL, always, false, error::short_write, 1},
      {"synced: a device error, not marked for deletion", Step::flush, ERROR_IO_DEVICE, always, true, ERROR_IO_DEVICE,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("CONFIG10.VZ", "old");
    faults = {};
    Fault& fault = c.step == Step::create ? faults.create_temporary : c.step == Step::write ? faults.write : faults.flush;
    fault = {c.error, c.times};
    if (c.dispose_fails) faults.dispose = {ERROR_ACCESS_DENIED, always};
    EXPECT_EQ(replace("CONFIG10.VZ", "new"), c.status);
    EXPECT_EQ(fault.calls, c.calls);
    EXPECT_EQ(faults.pauses, std::vector<DWORD>{});
    EXPECT_EQ(read_file("CONFIG10.VZ"), c.status == 0 ? "new" : "old");
    EXPECT_EQ(entries_of("."), std::vector<std::string>{"CONFIG10.VZ"});
  }
}

// The temporary file that is to replace a file lets in the running user
// alone, whatever the folder would give it, until it takes the old file's
// access list; one made where there is no file has what any new file gets.
TEST_F(SystemFailures, TheTemporaryFileLetsInTheRunningUserAlone) {
  const std::wstring user = running_user_text();
  ASSERT_FALSE(user.empty());
  write_file("CONFIG10.VZ", "old");
  EXPECT_EQ(replace("CONFIG10.VZ", "new"), 0);
  ASSERT_TRUE(DeleteFileW(game_file));
  EXPECT_EQ(replace("CONFIG10.VZ", "new"), 0);
  EXPECT_EQ(faults.temporary_security, (std::vector<std::wstring>{L"D:P(A;;FA;;;" + user + L")", L"(none)"}));
}

// Each step of giving the new file what the old one keeps may fail as its
// documentation says: the save then fails with its cause, nothing is put in
// place, the old file stays as it was and no temporary file is left.
TEST_F(SystemFailures, WhatTheOldFileKeepsNotGivenFailsTheSave) {
  struct Case {
    const char* what;
    Fault Faults::*step;
    DWORD error;
    Cause cause;
  };
  const Case cases[] = {
      {"the old file not opened to read them", &Faults::open_to_keep, ERROR_ACCESS_DENIED,
       Cause::attributes_not_given},
      {"its attributes not read", &Faults::attributes_read, ERROR_ACCESS_DENIED, Cause::attributes_not_given},
      {"its attributes not given", &Faults::attributes_given, ERROR_ACCESS_DENIED, Cause::attributes_not_given},
      {"its volume not asked", &Faults::volume, ERROR_INVALID_FUNCTION, Cause::access_list_not_given},
      {"its access list not read", &Faults::list_read, ERROR_ACCESS_DENIED, Cause::access_list_not_given},
      {"its access list not given", &Faults::list_given, ERROR_ACCESS_DENIED, Cause::access_list_not_given},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("CONFIG10.VZ", "old");
    ASSERT_TRUE(SetFileAttributesW(game_file, FILE_ATTRIBUTE_HIDDEN));
    const DWORD attributes = GetFileAttributesW(game_file);
    faults = {};
    faults.*c.step = {c.error, 1};
    Replacement r;
    ASSERT_EQ(r.begin("CONFIG10.VZ"), 0);
    ASSERT_EQ(r.write("new"), 0);
    EXPECT_EQ(r.commit(), static_cast<int>(c.error));
    EXPECT_EQ(r.failure().cause, c.cause);
    EXPECT_EQ((faults.*c.step).failed, 1);
    EXPECT_EQ(faults.replace_flags, std::vector<DWORD>{}) << "nothing put in place";
    EXPECT_EQ(read_file("CONFIG10.VZ"), "old");
    EXPECT_EQ(GetFileAttributesW(game_file), attributes);
    EXPECT_EQ(entries_of("."), std::vector<std::string>{"CONFIG10.VZ"});
    ASSERT_TRUE(SetFileAttributesW(game_file, FILE_ATTRIBUTE_NORMAL));
  }
}

// The new file is given the old one's access list as Windows gives it: an
// own list as it is, protected from the folder's or not; one only
// inherited unprotected, so that the system gives it again from the
// folder; no list at all (everyone may do everything) as no list.
TEST_F(SystemFailures, TheOldFilesAccessListIsGivenAsItIs) {
  struct Case {
    const wchar_t* old_list;
    const wchar_t* given;
  };
  const Case cases[] = {
      {L"D:P(A;;FA;;;BA)(A;;FR;;;WD)", L"P D:(A;;FA;;;BA)(A;;FR;;;WD)"},
      {L"D:AI(A;;FA;;;BA)(A;ID;FR;;;BU)", L"U D:(A;;FA;;;BA)(A;ID;FR;;;BU)"},
      {L"D:AI(A;ID;FA;;;BA)(A;ID;FR;;;BU)", L"U D:(A;ID;FA;;;BA)(A;ID;FR;;;BU)"},
      {L"D:NO_ACCESS_CONTROL", L"(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.old_list, c.old_list + wcslen(c.old_list)));
    write_file("CONFIG10.VZ", "old");
    faults = {};
    faults.old_list = c.old_list;
    EXPECT_EQ(replace("CONFIG10.VZ", "new"), 0);
    EXPECT_EQ(faults.lists_given, std::vector<std::wstring>{c.given});
    EXPECT_EQ(read_file("CONFIG10.VZ"), "new");
  }
}

// ReplaceFileW ignores no merge where the file system keeps access lists,
// and only the access list's where it does not (FAT, a share without
// them), whose calls are then never made: a merge that fails fails the save
// with the old file kept, never a new file without the old one's attributes
// or access list.
TEST_F(SystemFailures, TheReplaceLetsNoMergeFailInSilence) {
  struct Case {
    const char* what;
    bool no_access_lists;
    MergeFails merge_fails;
    int status;
    DWORD flags;  // of the first ReplaceFileW
  };
  const Case cases[] = {
      {"access lists, no merge fails", false, MergeFails::none, 0, 0},
      {"access lists, the access list's merge fails", false, MergeFails::access_list, ERROR_ACCESS_DENIED, 0},
      {"access lists, the attributes' merge fails", false, MergeFails::attributes, ERROR_ACCESS_DENIED, 0},
      {"no access lists, no merge fails", true, MergeFails::none, 0, REPLACEFILE_IGNORE_ACL_ERRORS},
      {"no access lists, the access list's merge fails", true, MergeFails::access_list, 0,
       REPLACEFILE_IGNORE_ACL_ERRORS},
      {"no access lists, the attributes' merge fails", true, MergeFails::attributes, ERROR_ACCESS_DENIED,
       REPLACEFILE_IGNORE_ACL_ERRORS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("CONFIG10.VZ", "old");
    ASSERT_TRUE(SetFileAttributesW(game_file, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    const DWORD attributes = GetFileAttributesW(game_file);
    faults = {};
    faults.no_access_lists = c.no_access_lists;
    faults.merge_fails = c.merge_fails;
    EXPECT_EQ(replace("CONFIG10.VZ", "new"), c.status);
    ASSERT_FALSE(faults.replace_flags.empty());
    EXPECT_EQ(faults.replace_flags[0], c.flags);
    EXPECT_EQ(read_file("CONFIG10.VZ"), c.status == 0 ? "new" : "old");
    EXPECT_EQ(GetFileAttributesW(game_file), attributes | (c.status == 0 ? FILE_ATTRIBUTE_ARCHIVE : 0));
    EXPECT_EQ(entries_of("."), std::vector<std::string>{"CONFIG10.VZ"});
    ASSERT_TRUE(SetFileAttributesW(game_file, FILE_ATTRIBUTE_NORMAL));
  }
}

// The failure text names the file that holds the new content.
TEST_F(SystemFailures, TheReasonOfAKeptFileNamesIt) {
  const Failure kept{ERROR_SHARING_VIOLATION, Cause::kept_aside, "C:\\BBS\\.CONFIG10.VZ.vztmp-abcde12345"};
  EXPECT_EQ(failure_text("CONFIG10.VZ", kept, "in use", "setup.exe"),
            "CONFIG10.VZ could not be put in place: the new one is kept as C:\\BBS\\.CONFIG10.VZ.vztmp-abcde12345");
}

// The reasons of what the old file keeps name what could not be given.
TEST_F(SystemFailures, TheReasonsOfWhatIsNotKeptNameIt) {
  EXPECT_EQ(failure_text("VZBG10.TXT", {ERROR_ACCESS_DENIED, Cause::attributes_not_given}, "Access denied.",
                         "bulletin.exe"),
            "VZBG10.TXT: its attributes could not be given to the new file (Access denied.)");
  EXPECT_EQ(failure_text("CONFIG10.VZ", {ERROR_ACCESS_DENIED, Cause::access_list_not_given}, "Access denied.",
                         "setup.exe"),
            "CONFIG10.VZ: its access list could not be given to the new file (Access denied.)");
}

// Opening a game file is tried again while another program holds it (32)
// or has it locked (33), never when it is denied (5); the look at the old
// file when a replacement begins likewise, and the look just before the
// replace on access denied too, unless the file is read-only.
TEST_F(SystemFailures, OpeningAHeldGameFileIsTriedAgain) {
  constexpr int always = 100;
  enum class Step { read, begin, commit };
  struct Case {
    const char* what;
    Step step;
    DWORD error;
    int times;
    int status;
    int opens;  // tries of the open that fails
  };
  const Case cases[] = {
      {"read: held three times", Step::read, ERROR_SHARING_VIOLATION, 3, 0, 4},
      {"read: locked once", Step::read, ERROR_LOCK_VIOLATION, 1, 0, 2},
      {"read: held for good", Step::read, ERROR_SHARING_VIOLATION, always, ERROR_SHARING_VIOLATION, 10},
      {"read: denied", Step::read, ERROR_ACCESS_DENIED, always, ERROR_ACCESS_DENIED, 1},
      {"begin: held twice", Step::begin, ERROR_SHARING_VIOLATION, 2, 0, 3},
      {"begin: held for good", Step::begin, ERROR_SHARING_VIOLATION, always, ERROR_SHARING_VIOLATION, 10},
      {"begin: denied", Step::begin, ERROR_ACCESS_DENIED, always, ERROR_ACCESS_DENIED, 1},
      {"before the replace: denied twice", Step::commit, ERROR_ACCESS_DENIED, 2, 0, 3},
      {"before the replace: held for good", Step::commit, ERROR_SHARING_VIOLATION, always, ERROR_SHARING_VIOLATION, 10},
      {"before the replace: denied for good", Step::commit, ERROR_ACCESS_DENIED, always, ERROR_ACCESS_DENIED, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("CONFIG10.VZ", "old");
    faults = {};
    faults.open = {c.error, c.times, c.step == Step::commit ? 1 : 0};  // commit's look is the second open for writing
    faults.open_access = c.step == Step::read ? GENERIC_READ : GENERIC_WRITE | DELETE;
    int status = 0;
    if (c.step == Step::read) {
      InputFile in;
      status = in.open("CONFIG10.VZ");
      if (status == 0) {
        EXPECT_EQ(in.next_byte(), 'o');
      }
    } else {
      status = replace("CONFIG10.VZ", "new");
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(faults.open.failed + (c.status == 0 ? 1 : 0), c.opens);
    EXPECT_EQ(faults.pauses, pauses_of(c.opens));
    EXPECT_EQ(read_file("CONFIG10.VZ"), c.step != Step::read && c.status == 0 ? "new" : "old");
    EXPECT_EQ(entries_of("."), std::vector<std::string>{"CONFIG10.VZ"});
  }
}

// Access denied just before the replace is not waited for when the file has
// the read-only attribute: the sysop's own refusal.
TEST_F(SystemFailures, AReadOnlyFileIsNotWaitedFor) {
  write_file("CONFIG10.VZ", "old");
  Replacement r;
  ASSERT_EQ(r.begin("CONFIG10.VZ"), 0);
  ASSERT_EQ(r.write("new"), 0);
  ASSERT_TRUE(SetFileAttributesW(game_file, FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(r.commit(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(r.failure().cause, Cause::read_only);
  EXPECT_EQ(faults.pauses, std::vector<DWORD>{});
  EXPECT_EQ(read_file("CONFIG10.VZ"), "old");
}

// While the game file is missing, a temporary file beside it may hold its
// only copy: neither the clean-up nor the next save removes it. Once the
// game file is there again, the clean-up takes it as a stale one.
TEST_F(SystemFailures, TheCleanUpKeepsTemporaryFilesWhileTheGameFileIsMissing) {
  const std::string kept = ".CONFIG10.VZ.vztmp-k3ptAs1de0";
  write_file(kept, "the only copy");
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_EQ(entries_of("."), std::vector<std::string>{kept});
  EXPECT_EQ(replace("CONFIG10.VZ", "new"), 0);
  EXPECT_EQ(entries_of("."), (std::vector<std::string>{kept, "CONFIG10.VZ"}));
  EXPECT_EQ(read_file(kept), "the only copy");
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_EQ(entries_of("."), std::vector<std::string>{"CONFIG10.VZ"});
}

}  // namespace
}  // namespace game_files

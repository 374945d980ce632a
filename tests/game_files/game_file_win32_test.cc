// The Windows game-file layer against the real file functions (run under
// wine on Linux): names, sharing with a running game, replacing a file
// whole or not at all, links, and the temporary files of killed runs.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "game_files/error_numbers.h"
#include "game_files/game_file.h"
#include "tests/game_files/access_text_win32.h"
#include "tests/game_files/replace_whole.h"
#include "tests/support/test_files.h"

namespace game_files {
namespace {

using test_support::entries_of;
using test_support::read_file;
using test_support::write_file;

// A fresh current folder for each test; read-only files in it are made
// writable again so that it can be removed.
class GameFileWin32 : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& name : entries_of(folder.folder.path))
      SetFileAttributesW(std::wstring(name.begin(), name.end()).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  test_support::CurrentTempFolder folder;
};

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Under wine: runs a Unix command (wine runs a Unix program as it runs any
// other, but neither its end nor its exit status comes through) and waits
// until done() says it has done its work. False when it cannot be started
// (not under wine) or has not done it within five seconds.
template <typename Done>
bool run_unix(const wchar_t* program, std::wstring command, Done done) {
  if (GetFileAttributesW(program) == INVALID_FILE_ATTRIBUTES) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
    return false;
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  for (int wait = 0; wait < 500; ++wait) {
    if (done()) return true;
    Sleep(10);
  }
  return false;
}

// Whether the folder lists path (wine lists a Unix link to a device, which
// it cannot give the attributes of).
bool exists(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// The symbolic links a test makes, each at a name (a path below the current
// folder) to a target (a relative path with "/" separators, to something
// that exists); removed at the end of its life, last first, while what they
// lead to is still there. Under wine they are Unix links made and removed
// by the Unix ln and rm: wine's own CreateSymbolicLinkW makes nothing, and
// its DeleteFileW on a Unix link deletes the file it leads to.
struct Links {
  ~Links() {
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
      if (!run_unix(L"Z:\\bin\\rm", L"rm -f " + unix_name(*path), [&] { return !exists(*path); }) &&
          !DeleteFileW(path->c_str()))
        RemoveDirectoryW(path->c_str());
    }
  }
  bool make(const std::string& target, const std::string& link) {
    wchar_t path[1024];
    DWORD n = GetFullPathNameW(wide(link).c_str(), 1024, path, nullptr);
    if (n == 0 || n >= 1024) return false;
    paths.emplace_back(path, n);
    if (run_unix(L"Z:\\bin\\ln", L"ln -s " + wide(target) + L" " + unix_name(paths.back()),
                 [&] { return exists(paths.back()); }))
      return true;
    std::wstring windows_target = wide(target);
    std::replace(windows_target.begin(), windows_target.end(), L'/', L'\\');
    DWORD kind = GetFileAttributesW(windows_target.c_str()) & FILE_ATTRIBUTE_DIRECTORY ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    return CreateSymbolicLinkW(paths.back().c_str(), windows_target.c_str(),
                               kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
  }
  // The Unix form of a full path under wine, by wine's own mapping.
  static std::wstring unix_name(const std::wstring& path) {
    using Convert = char* (*)(const wchar_t*);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return path;
    char* name = convert(path.c_str());
    if (name == nullptr) return path;
    std::wstring out = L"\"" + wide(name) + L"\"";
    HeapFree(GetProcessHeap(), 0, name);
    return out;
  }
  std::vector<std::wstring> paths;
};

// Whether opening name leads to a file of another path: true for a link
// that is still there, false for a plain file at the name.
bool leads_elsewhere(const std::string& name) {
  HANDLE h = CreateFileW(wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  wchar_t final_path[1024], own_path[1024];
  DWORD n = GetFinalPathNameByHandleW(h, final_path, 1024, FILE_NAME_NORMALIZED);
  CloseHandle(h);
  DWORD m = GetFullPathNameW(wide(name).c_str(), 1024, own_path, nullptr);
  if (n == 0 || n >= 1024 || m == 0 || m >= 1024) return false;
  std::wstring final_text(final_path, n);
  if (final_text.rfind(L"\\\\?\\", 0) == 0) final_text.erase(0, 4);
  return CompareStringOrdinal(final_text.c_str(), -1, own_path, -1, TRUE) != CSTR_EQUAL;
}

// Lets everyone do everything in folder.
void open_to_everyone(const wchar_t* folder) {
  PSECURITY_DESCRIPTOR security = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &security,
                                                                   nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted);
  DWORD err = SetNamedSecurityInfoW(const_cast<wchar_t*>(folder), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    dacl, nullptr);
  LocalFree(security);
  ASSERT_EQ(err, 0u);
}

std::string content_of(InputFile& in) {
  std::string got;
  for (int b = in.next_byte(); b >= 0; b = in.next_byte()) got += static_cast<char>(b);
  return got;
}

// Opens a file the way a program that shares nothing does (share mode 0).
HANDLE hold_without_sharing(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(GameFileWin32, TheLookupGivesTheSpellingOnDisk) {
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "CONFIG10.VZ");  // none: the name itself
  write_file("Config10.vz", "x");
  EXPECT_EQ(find_game_file("CONFIG10.VZ"), "Config10.vz");
  // A save under the name found keeps that spelling.
  EXPECT_EQ(replace(find_game_file("CONFIG10.VZ"), "new"), 0);
  EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"Config10.vz"});
  EXPECT_EQ(read_file("Config10.vz"), "new");
}

TEST_F(GameFileWin32, AFolderWithNonAsciiLettersWorks) {
  ASSERT_TRUE(CreateDirectoryW(L"Sp\u00eele \u00c5ngstr\u00f6m", nullptr));
  const std::string folder_name = "Sp\xc3\xaele \xc3\x85ngstr\xc3\xb6m";
  const std::string path = folder_name + "\\CONFIG10.VZ";
  EXPECT_EQ(replace(path, "first\r\n"), 0);
  EXPECT_EQ(replace(path, "second\r\n"), 0);
  InputFile in;
  ASSERT_EQ(in.open(path), 0);
  std::string got;
  for (int b = in.next_byte(); b >= 0; b = in.next_byte()) got += static_cast<char>(b);
  EXPECT_EQ(got, "second\r\n");
  EXPECT_EQ(in.close(), 0);
  ASSERT_TRUE(SetCurrentDirectoryW(L"Sp\u00eele \u00c5ngstr\u00f6m"));
  EXPECT_EQ(find_game_file("config10.vz"), "CONFIG10.VZ");
  EXPECT_EQ(entries_of("."), std::vector<std::string>{"CONFIG10.VZ"});  // no temporary file left
  ASSERT_TRUE(SetCurrentDirectoryW(L".."));
}

TEST_F(GameFileWin32, AReadOnlyFileIsAccessDeniedAndStaysWhole) {
  write_file("CONFIG10.VZ", "old\r\n");
  ASSERT_TRUE(SetFileAttributesW(L"CONFIG10.VZ", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(replace("CONFIG10.VZ", "new\r\n"), error::access_denied);
  EXPECT_EQ(error::access_denied, 5);
  EXPECT_EQ(read_file("CONFIG10.VZ"), "old\r\n");
  EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"CONFIG10.VZ"});
}

TEST_F(GameFileWin32, AFileHeldOpenWithoutSharingStaysWhole) {
  write_file("CONFIG10.VZ", "old\r\n");
  // Held before the save starts, and held only after it has started.
  for (bool from_the_start : {true, false}) {
    SCOPED_TRACE(from_the_start ? "held from the start" : "held after begin");
    Replacement r;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (from_the_start) held = hold_without_sharing(L"CONFIG10.VZ");
    int error = r.begin("CONFIG10.VZ");
    if (!from_the_start) {
      ASSERT_EQ(error, 0);
      held = hold_without_sharing(L"CONFIG10.VZ");
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      ASSERT_EQ(r.write("new\r\n"), 0);
      error = r.commit();
    }
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    EXPECT_EQ(read_file("CONFIG10.VZ"), "old\r\n");
    EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"CONFIG10.VZ"});
  }
}

TEST_F(GameFileWin32, ASaveNotCommittedLeavesTheOldFileAndNoTemporaryFile) {
  write_file("VZBG10.TXT", "old");
  {
    Replacement r;
    ASSERT_EQ(r.begin("VZBG10.TXT"), 0);
    ASSERT_EQ(r.write(std::string(10000, 'x')), 0);
    EXPECT_EQ(entries_of(folder.folder.path).size(), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(read_file("VZBG10.TXT"), "old");
  EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"VZBG10.TXT"});
}

TEST_F(GameFileWin32, ANewFileIsCreatedWhole) {
  std::string text(9000, 'b');
  EXPECT_EQ(replace("VZBG10.TXT", text), 0);
  EXPECT_EQ(read_file("VZBG10.TXT"), text);
  EXPECT_EQ(entries_of(folder.folder.path), std::vector<std::string>{"VZBG10.TXT"});
}

// The holders of the entries of an access list in text form ("SY", "WD",
// "S-1-5-21-..."), in order.
std::vector<std::wstring> holders_of(const std::wstring& list) {
  std::vector<std::wstring> out;
  for (std::size_t open = list.find(L'('); open != std::wstring::npos; open = list.find(L'(', open + 1)) {
    const std::size_t close = list.find(L')', open);
    const std::size_t last = list.rfind(L';', close);
    if (close == std::wstring::npos || last == std::wstring::npos || last < open) break;
    out.push_back(list.substr(last + 1, close - last - 1));
  }
  return out;
}

// The only file in the current folder whose name starts with prefix.
std::string only_entry_starting(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& name : entries_of(".")) {
    if (name.starts_with(prefix)) found.push_back(name);
  }
  return found.size() == 1 ? found[0] : "(" + std::to_string(found.size()) + " entries)";
}

// Until it takes the old file's access list, the new file lets in the
// running user alone (wine shows SYSTEM in every list it gives, and keeps
// an access list as the Unix permission bits it maps to); a file made where
// there was none has what any new file gets there.
TEST_F(GameFileWin32, TheNewFileLetsInTheRunningUserAloneUntilItTakesTheOldFilesPlace) {
  const std::wstring user = running_user_text();
  ASSERT_FALSE(user.empty());
  write_file("CONFIG10.VZ", "old");
  write_file("plain", "x");
  const std::wstring what_new_files_get = access_list_text(L"plain");
  ASSERT_TRUE(DeleteFileW(L"plain"));
  const std::wstring of_old = access_list_text(L"CONFIG10.VZ");
  {
    Replacement r;
    ASSERT_EQ(r.begin("CONFIG10.VZ"), 0);
    ASSERT_EQ(r.write("new"), 0);
    const std::wstring of_temporary = access_list_text(wide(only_entry_starting(".CONFIG10.VZ.vztmp-")));
    ASSERT_FALSE(of_temporary.empty());
    for (const std::wstring& holder : holders_of(of_temporary))
      EXPECT_TRUE(holder == user || holder == L"SY") << std::string(of_temporary.begin(), of_temporary.end());
    ASSERT_EQ(r.commit(), 0);
  }
  EXPECT_EQ(read_file("CONFIG10.VZ"), "new");
  EXPECT_EQ(access_list_text(L"CONFIG10.VZ"), of_old);

  {
    Replacement r;
    ASSERT_EQ(r.begin("VZBG10.TXT"), 0);
    ASSERT_EQ(r.write("new"), 0);
    EXPECT_EQ(access_list_text(wide(only_entry_starting(".VZBG10.TXT.vztmp-"))), what_new_files_get);
    ASSERT_EQ(r.commit(), 0);
    EXPECT_EQ(access_list_text(L"VZBG10.TXT"), what_new_files_get);
  }

  // The old file removed by another program during the save: no access is
  // known that others may have, so the new file stays the user's alone.
  Replacement r;
  ASSERT_EQ(r.begin("CONFIG10.VZ"), 0);
  ASSERT_EQ(r.write("newer"), 0);
  ASSERT_TRUE(DeleteFileW(L"CONFIG10.VZ"));
  ASSERT_EQ(r.commit(), 0);
  EXPECT_EQ(read_file("CONFIG10.VZ"), "newer");
  const std::wstring of_new = access_list_text(L"CONFIG10.VZ");
  for (const std::wstring& holder : holders_of(of_new))
    EXPECT_TRUE(holder == user || holder == L"SY") << std::string(of_new.begin(), of_new.end());
}

// A replaced file keeps an access list narrowed to its owner, or opened to
// everyone, not what the folder gives a new file.
TEST_F(GameFileWin32, AReplacedFileKeepsItsAccessList) {
  const std::wstring user = running_user_text();
  ASSERT_FALSE(user.empty());
  const std::wstring lists[] = {L"D:P(A;;FA;;;" + user + L")", L"D:P(A;;FA;;;WD)"};
  for (const std::wstring& list : lists) {
    SCOPED_TRACE(std::string(list.begin(), list.end()));
    write_file("CONFIG10.VZ", "old");
    ASSERT_TRUE(set_access_list(L"CONFIG10.VZ", list.c_str()));
    const std::wstring of_old = access_list_text(L"CONFIG10.VZ");
    EXPECT_EQ(replace("CONFIG10.VZ", "new"), 0);
    EXPECT_EQ(read_file("CONFIG10.VZ"), "new");
    EXPECT_EQ(access_list_text(L"CONFIG10.VZ"), of_old);
    ASSERT_TRUE(DeleteFileW(L"CONFIG10.VZ"));
  }
}

// A replaced file keeps its attributes (Hidden, System, Not content
// indexed), and has Archive set, as any changed file.
TEST_F(GameFileWin32, AReplacedFileKeepsItsAttributes) {
  const DWORD cases[] = {
      FILE_ATTRIBUTE_HIDDEN,
      FILE_ATTRIBUTE_SYSTEM,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
      FILE_ATTRIBUTE_NORMAL,  // Archive cleared, as a backup leaves it
  };
  for (DWORD attributes : cases) {
    SCOPED_TRACE(attributes);
    write_file("VZBG10.TXT", "old");
    ASSERT_TRUE(SetFileAttributesW(L"VZBG10.TXT", attributes));
    const DWORD kept = GetFileAttributesW(L"VZBG10.TXT") & ~FILE_ATTRIBUTE_NORMAL;
    EXPECT_EQ(replace("VZBG10.TXT", "new"), 0);
    EXPECT_EQ(read_file("VZBG10.TXT"), "new");
    EXPECT_EQ(GetFileAttributesW(L"VZBG10.TXT"), kept | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(entries_of("."), std::vector<std::string>{"VZBG10.TXT"});
    ASSERT_TRUE(SetFileAttributesW(L"VZBG10.TXT", FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileW(L"VZBG10.TXT"));
  }
}

TEST_F(GameFileWin32, APlayerFileThatTheGameHoldsOpenForWritingCanBeRead) {
  write_file("USERFILE.VZ", std::string(352, 'p') + "q");
  // The game keeps its file open for reading and writing, sharing both.
  HANDLE game = CreateFileW(L"USERFILE.VZ", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(game, INVALID_HANDLE_VALUE);
  InputFile in;
  ASSERT_EQ(in.open("USERFILE.VZ"), 0);
  unsigned char record[176];
  EXPECT_EQ(in.read_at(176, record, sizeof record), 0);
  EXPECT_EQ(record[0], 'p');
  EXPECT_EQ(in.read_at(352, record, sizeof record), error::short_read);
  EXPECT_EQ(in.read_at(1000000, record, sizeof record), error::short_read);
  EXPECT_EQ(in.close(), 0);
  // The game can still write while the file was open for reading.
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(game, "G", 1, &n, nullptr));
  CloseHandle(game);
}

TEST_F(GameFileWin32, WhatIsNoDiskFileCountsAsMissing) {
  InputFile in;
  EXPECT_EQ(in.open("NUL"), no_regular_file);  // a device
  EXPECT_EQ(in.open("USERFILE.VZ"), no_regular_file);  // nothing there
  ASSERT_TRUE(CreateDirectoryW(L"USERFILE.VZ", nullptr));
  EXPECT_EQ(in.open("USERFILE.VZ"), no_regular_file);  // a folder
  // A folder where the file to be replaced should be is left alone.
  EXPECT_EQ(replace("USERFILE.VZ", "x"), error::access_denied);
}

// A link at the game file's name, or a folder link on the way to it: the
// file it leads to gets the new content, beside it no temporary file stays,
// and the link is still a link to it.
TEST_F(GameFileWin32, ASaveThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::string path;                                        // what is saved
    std::string real;                                        // the file it leads to
  };
  const Case cases[] = {
      {"a link at the name", {{"CONFIG10.VZ", "real/CONFIG10.VZ"}}, "CONFIG10.VZ", "real\\CONFIG10.VZ"},
      {"a link to a file of another name", {{"CONFIG10.VZ", "real/SAVED.CFG"}}, "CONFIG10.VZ", "real\\SAVED.CFG"},
      {"a link to a link", {{"hop", "real/CONFIG10.VZ"}, {"CONFIG10.VZ", "hop"}}, "CONFIG10.VZ", "real\\CONFIG10.VZ"},
      {"a folder link on the way", {{"game", "real"}}, "game\\CONFIG10.VZ", "real\\CONFIG10.VZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder scratch;
    ASSERT_TRUE(SetCurrentDirectoryW(wide(scratch.path).c_str()));
    ASSERT_TRUE(CreateDirectoryW(L"real", nullptr));
    write_file(c.real, "old\r\n");
    Links links;
    for (const auto& [name, target] : c.links) ASSERT_TRUE(links.make(target, name)) << name;
    const std::vector<std::string> names_before = entries_of(".");
    ASSERT_TRUE(leads_elsewhere(c.path));

    EXPECT_EQ(replace(c.path, "new\r\n"), 0);
    EXPECT_EQ(read_file(c.real), "new\r\n");
    EXPECT_TRUE(leads_elsewhere(c.path)) << "the link was replaced by a file";
    EXPECT_EQ(entries_of("real"), std::vector<std::string>{c.real.substr(5)});
    EXPECT_EQ(entries_of("."), names_before);
    InputFile in;
    ASSERT_EQ(in.open(c.path), 0);
    EXPECT_EQ(content_of(in), "new\r\n");
    EXPECT_EQ(in.close(), 0);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(folder.folder.path).c_str()));
  }
}

// A link to what is not a regular file is read as a missing file and never
// replaced; the link stays.
TEST_F(GameFileWin32, ALinkToAFolderOrADeviceIsNoFile) {
  ASSERT_TRUE(CreateDirectoryW(L"folder", nullptr));
  struct Case {
    const char* what;
    const char* target;
  };
  for (const Case& c : {Case{"a folder", "folder"}, Case{"a device", "/dev/null"}}) {
    SCOPED_TRACE(c.what);
    Links links;
    ASSERT_TRUE(links.make(c.target, "USERFILE.VZ"));
    InputFile in;
    EXPECT_EQ(in.open("USERFILE.VZ"), no_regular_file);
    EXPECT_EQ(replace("USERFILE.VZ", "x"), error::access_denied);
    EXPECT_TRUE(leads_elsewhere("USERFILE.VZ"));
  }
  EXPECT_EQ(entries_of("folder"), std::vector<std::string>{});
}

// A link in a folder that others may change could have been put there by
// anyone: it is not followed, to read or to replace, and the file it leads
// to stays as it was. The same link in a folder only its owner may change
// is followed. (Wine shows a Unix link to a folder as a reparse point; the
// access list of the folder is the one wine makes of its permission bits.)
TEST_F(GameFileWin32, ALinkInAFolderOthersMayChangeIsNotFollowed) {
  ASSERT_TRUE(CreateDirectoryW(L"real", nullptr));
  ASSERT_TRUE(CreateDirectoryW(L"shared", nullptr));
  Links links;
  ASSERT_TRUE(links.make("../real", "shared/game"));
  struct Case {
    bool others_may_change;
    int expected;
  };
  // The folder as it is made first, then open to everyone.
  for (const Case& c : {Case{false, 0}, Case{true, error::access_denied}}) {
    SCOPED_TRACE(c.others_may_change ? "others may change the folder" : "only its owner may");
    write_file("real\\CONFIG10.VZ", "old\r\n");
    write_file("real\\.CONFIG10.VZ.vztmp-k1LLed0000", "left by a killed run");
    if (c.others_may_change) open_to_everyone(L"shared");
    InputFile in;
    EXPECT_EQ(in.open("shared\\game\\CONFIG10.VZ"), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(content_of(in), "old\r\n");
    }
    EXPECT_EQ(in.close(), 0);
    remove_stale_copies("shared\\game\\CONFIG10.VZ");
    EXPECT_EQ(replace("shared\\game\\CONFIG10.VZ", "new\r\n"), c.expected);
    EXPECT_EQ(read_file("real\\CONFIG10.VZ"), c.expected == 0 ? "new\r\n" : "old\r\n");
    const std::vector<std::string> followed{"CONFIG10.VZ"}, untouched{".CONFIG10.VZ.vztmp-k1LLed0000", "CONFIG10.VZ"};
    EXPECT_EQ(entries_of("real"), c.expected == 0 ? followed : untouched);
    DeleteFileW(L"real\\.CONFIG10.VZ.vztmp-k1LLed0000");
  }
}

// The user's own link in a folder of the user's own, whose permissions let
// everyone change it, is not followed, and says so as a cause of its own.
TEST_F(GameFileWin32, AnOwnLinkThatOthersMayChangeIsNotFollowed) {
  ASSERT_TRUE(CreateDirectoryW(L"real", nullptr));
  ASSERT_TRUE(CreateDirectoryW(L"mine", nullptr));
  Links links;
  ASSERT_TRUE(links.make("../real", "mine/game"));
  write_file("real\\CONFIG10.VZ", "old\r\n");
  HANDLE link = CreateFileW(L"mine\\game", READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(link, INVALID_HANDLE_VALUE);
  PSECURITY_DESCRIPTOR security = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &security,
                                                                   nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted);
  const DWORD err = SetSecurityInfo(link, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr);
  LocalFree(security);
  CloseHandle(link);
  ASSERT_EQ(err, 0u);
  InputFile in;
  EXPECT_EQ(in.open("mine\\game\\CONFIG10.VZ"), error::access_denied);
  EXPECT_EQ(in.failure().cause, Cause::link_open_to_others);
  EXPECT_EQ(in.close(), 0);
  EXPECT_EQ(read_file("real\\CONFIG10.VZ"), "old\r\n");
}

// The temporary files that killed runs left beside the final file are
// removed, by remove_stale_copies and by the next save; the one a run is
// still writing, a file another program holds open, and every other name
// stay.
TEST_F(GameFileWin32, StaleTemporaryFilesAreRemovedAndALiveOneStays) {
  const std::vector<std::string> stale = {".CONFIG10.VZ.vztmp-a1B2c3D4e5", ".config10.vz.VZTMP-ZZZZZZZZZZ",
                                          ".CONFIG10.VZ.vztmp-0000000000"};
  const std::vector<std::string> others = {
      ".CONFIG10.VZ.backup",               // the sysop's
      ".CONFIG10.VZ.OLD001",               // an older version's form
      ".CONFIG10.VZ.abc123",               // an older version's form
      ".CONFIG10.VZ.vztmp-abc123456",      // nine letters
      ".CONFIG10.VZ.vztmp-abc12345678",    // eleven
      ".CONFIG10.VZ.vztmp-ab-1234567",     // not a letter or digit
      "CONFIG10.VZ.vztmp-abc1234567",      // no leading dot
      ".VZBG10.TXT.vztmp-abc1234567",      // another file's
      "..CONFIG10.VZ.vztmp-abc1234567",
  };
  for (bool by_a_save : {false, true}) {
    SCOPED_TRACE(by_a_save ? "by the next save" : "by remove_stale_copies");
    test_support::TempFolder scratch;
    ASSERT_TRUE(SetCurrentDirectoryW(wide(scratch.path).c_str()));
    write_file("CONFIG10.VZ", "old\r\n");
    for (const std::string& name : stale) write_file(name, "stale");
    for (const std::string& name : others) write_file(name, "other");
    ASSERT_TRUE(CreateDirectoryW(L".CONFIG10.VZ.vztmp-folder0000", nullptr));
    write_file(".CONFIG10.VZ.vztmp-inUse10000", "held");
    HANDLE held = CreateFileW(L".CONFIG10.VZ.vztmp-inUse10000", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    Replacement live;
    ASSERT_EQ(live.begin("CONFIG10.VZ"), 0);  // removes the stale ones itself
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {"CONFIG10.VZ", ".CONFIG10.VZ.vztmp-folder0000", ".CONFIG10.VZ.vztmp-inUse10000"});
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> now = entries_of(".");
    std::vector<std::string> live_names;
    std::set_difference(now.begin(), now.end(), expected.begin(), expected.end(), std::back_inserter(live_names));
    if (!by_a_save) {
      for (const std::string& name : stale) write_file(name, "stale");  // killed runs since
      remove_stale_copies("CONFIG10.VZ");
    }
    now = entries_of(".");
    ASSERT_EQ(live_names.size(), 1u) << "the live temporary file and nothing else";
    std::vector<std::string> with_live = expected;
    with_live.push_back(live_names[0]);
    std::sort(with_live.begin(), with_live.end());
    EXPECT_EQ(now, with_live);
    // The live one is shared with no one, not even for deleting.
    HANDLE other = CreateFileW(wide(live_names[0]).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    ASSERT_EQ(live.write("new\r\n"), 0);
    EXPECT_EQ(live.commit(), 0);
    EXPECT_EQ(read_file("CONFIG10.VZ"), "new\r\n");
    EXPECT_EQ(entries_of("."), expected);
    CloseHandle(held);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(folder.folder.path).c_str()));
  }
}

// Through a link, the temporary files are beside the file it leads to. A
// link of a temporary file's name is no temporary file: it stays, and so
// does the file it leads to.
TEST_F(GameFileWin32, StaleTemporaryFilesThroughALinkAreThoseBesideTheFileItLeadsTo) {
  ASSERT_TRUE(CreateDirectoryW(L"real", nullptr));
  write_file("real\\CONFIG10.VZ", "old\r\n");
  write_file("real\\.CONFIG10.VZ.vztmp-s7aLe10000", "stale");
  write_file("victim", "not ours");
  Links links;
  ASSERT_TRUE(links.make("real/CONFIG10.VZ", "CONFIG10.VZ"));
  ASSERT_TRUE(links.make("../victim", "real/.CONFIG10.VZ.vztmp-l1nked0000"));
  remove_stale_copies("CONFIG10.VZ");
  EXPECT_EQ(entries_of("real"), (std::vector<std::string>{".CONFIG10.VZ.vztmp-l1nked0000", "CONFIG10.VZ"}));
  EXPECT_EQ(read_file("real\\CONFIG10.VZ"), "old\r\n");
  EXPECT_EQ(read_file("victim"), "not ours");
  EXPECT_TRUE(leads_elsewhere("CONFIG10.VZ"));
  EXPECT_TRUE(leads_elsewhere("real\\.CONFIG10.VZ.vztmp-l1nked0000"));
}

}  // namespace
}  // namespace game_files

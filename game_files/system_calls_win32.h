// The Win32 calls the game-file layer makes on the files' names, on the
// new files' data and on what a replaced file keeps (its attributes and
// access list), where a real system fails in ways wine does not (a replace
// that leaves the old file gone, a scanner holding a file for a moment, a
// full disk, a file system without access lists), as a table a test may
// fill with its own for a while; and the retry of the failures that pass.
// Windows only.
#pragma once

#include <windows.h>
#include <aclapi.h>

#include <string>

namespace game_files::win32 {

struct SystemCalls {
  decltype(&CreateFileW) create_file;
  decltype(&GetFileAttributesW) get_file_attributes;
  decltype(&ReplaceFileW) replace_file;
  decltype(&MoveFileExW) move_file;
  decltype(&SetFileInformationByHandle) set_file_information;
  decltype(&WriteFile) write_file;
  decltype(&FlushFileBuffers) flush_file_buffers;
  decltype(&GetFileInformationByHandleEx) get_file_information;
  decltype(&GetVolumeInformationByHandleW) get_volume_information;
  decltype(&GetSecurityInfo) get_security_info;
  decltype(&SetSecurityInfo) set_security_info;
  decltype(&Sleep) sleep;
};

// The calls the layer makes: the system's own, unless a test put others in.
extern SystemCalls system_calls;

// The pauses between the tries of a step that failed in a way that may
// pass: ten tries within 2 s in all.
constexpr DWORD retry_pauses_ms[] = {0, 10, 20, 40, 80, 160, 320, 640, 730};

// Whether err may pass when tried again: a sharing violation (32) or a lock
// violation (33), as a scanner, an indexer or a sync client that opened the
// file a moment ago gives.
bool held_for_a_moment(int err);

// The same, and also access denied (5) unless the file at path has the
// read-only attribute: a file being deleted or replaced by another program
// is access denied until its last handle closes.
bool held_or_denied_for_a_moment(int err, const std::wstring& path);

// Runs step (0 or an error number) until it succeeds, or fails with an
// error that passing(error) does not take for a passing one, or the pauses
// are used up; returns its last answer.
template <typename Step, typename Passing>
int with_retries(Step step, Passing passing) {
  int err = step();
  for (DWORD pause : retry_pauses_ms) {
    if (err == 0 || !passing(err)) break;
    system_calls.sleep(pause);
    err = step();
  }
  return err;
}

}  // namespace game_files::win32

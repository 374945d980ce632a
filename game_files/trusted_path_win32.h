// Finding a game file through the links that may be followed on Windows.
// A link is a name-surrogate reparse point (a symbolic link or a junction):
// the system opens another file in its place. It is followed only when its
// owner is trusted (the running user, the Administrators group or SYSTEM),
// no one else may rewrite it, and the folder that holds it has a trusted
// owner and lets no one else add, remove or rename what is in it, nor change
// who may: anyone who could would choose where the link leads. Each link of
// a chain is checked; folders reached without a link are not. Windows only;
// used by the game-file implementation.
#pragma once

#include <string>

#include "game_files/game_file.h"

namespace game_files::win32 {

// Walks the full path part by part, checking each link on the way and going
// on from where it leads, so that every link of a chain is met. Returns 0,
// ERROR_ACCESS_DENIED for a link that may not be followed (cause says why),
// or ERROR_CANT_RESOLVE_FILENAME for a loop. to_nothing tells whether the
// name itself is a link to nothing. What is missing on the way ends the
// walk: opening the path finds that out.
int check_links(const std::wstring& path, bool& to_nothing, Cause& cause);

// Finds the file that replacing (or reading) the full path is about: the
// links on the way checked, the path itself when nothing leads elsewhere,
// else the final file's path as the system gives it. ERROR_FILE_NOT_FOUND,
// with the path, when there is nothing there; ERROR_ACCESS_DENIED for a
// link that may not be followed, a link to nothing, or a device or pipe.
int find_final_file(const std::wstring& path, std::wstring& final_file, Cause& cause);

}  // namespace game_files::win32

// The temporary file a replacement is written to, beside the file it
// replaces (named as temporary_name.h says), locked for as long as its
// writer holds it open, so that a copy left by a killed run can be told
// from a live one. POSIX only.
#pragma once

#include <sys/types.h>

#include <string>

namespace game_files::posix {

// Creates a new temporary file for final_name in folder with mode (less the
// umask, or as the folder's default ACL says) and takes its lock. Returns 0
// with fd and temp_name set, or the system's error number.
int create_temporary(int folder, const std::string& final_name, mode_t mode, int& fd, std::string& temp_name);

// Removes the temporary files for final_name in folder whose lock nobody
// holds: their writers were killed. Only regular files are opened.
void remove_stale_temporaries(int folder, const std::string& final_name);

}  // namespace game_files::posix

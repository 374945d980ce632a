// A whole replacement of a file through the game-file layer: begin, write,
// commit, stopping at the first step that fails.
#pragma once

#include <string>

#include "game_files/game_file.h"

namespace game_files {

// 0, or the error number of the step that failed.
inline int replace(const std::string& path, const std::string& bytes) {
  Replacement r;
  int error = r.begin(path);
  if (error == 0) error = r.write(bytes);
  if (error == 0) error = r.commit();
  return error;
}

}  // namespace game_files

// The names of the game's files, as the game itself opens them.
#pragma once

namespace game_files {

inline constexpr const char* config_file_name = "CONFIG10.VZ";
inline constexpr const char* player_file_name = "USERFILE.VZ";
inline constexpr const char* bulletin_file_name = "VZBG10.TXT";
// The colour form of the bulletin, written beside it on request.
inline constexpr const char* colour_bulletin_file_name = "VZBG10.ANS";

}  // namespace game_files

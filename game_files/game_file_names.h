// The game's names: its title, as its screens show it, and its files, as
// the game itself opens them.
#pragma once

#include <string_view>

namespace game_files {

inline constexpr std::string_view game_title = "Vornaheim: Skarnvel";

inline constexpr const char* config_file_name = "CONFIG10.VZ";
inline constexpr const char* player_file_name = "USERFILE.VZ";
inline constexpr const char* bulletin_file_name = "VZBG10.TXT";
// The forms of the bulletin written beside it on request: the plain copy
// and the colour form that boards picking a display file by the caller's
// terminal look for, and the page for the board's web site.
inline constexpr const char* plain_copy_file_name = "VZBG10.ASC";
inline constexpr const char* colour_bulletin_file_name = "VZBG10.ANS";
inline constexpr const char* web_page_file_name = "VZBG10.HTM";

}  // namespace game_files

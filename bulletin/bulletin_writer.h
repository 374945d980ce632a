// The bulletin VZBG10.TXT: a head naming the game, then for each category a
// titled list of its ten best players with their values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/player_file.h"
#include "bulletin/ranking.h"
#include "bulletin/short_string.h"

namespace bulletin {

constexpr std::size_t line_max = 80;
using LineText = ShortString<line_max>;
using NumberText = ShortString<20>;  // room for any 64-bit value

// text (its first 80 characters) cut or filled with blanks to width
// characters, the fill before the text when right_aligned, after it
// otherwise. At most 38 blanks are ever added.
LineText pad_to_width(std::string_view text, bool right_aligned, std::int16_t width);

// The decimal text of n, "-" before a negative value.
NumberText number_text(std::int64_t n);

// The line for place 1 to 10: the place right-aligned in two columns, ")",
// the name and dots up to column 30, a blank and the value.
LineText place_line(std::int16_t place, std::string_view name, std::int64_t value);

// The whole bulletin text, every line ended by CR LF. Calls on_section with
// each category 1 to 5 just before its section is composed.
std::string bulletin_text(const PlayerTable& players, void (*on_section)(int category));

// Writes the bulletin for the players to VZBG10.TXT, replacing the old one
// only once the new one is complete, and shows each category's number as its
// section is begun. A failure ends the program through run_time_error.
void write_bulletin(const PlayerTable& players);

}  // namespace bulletin

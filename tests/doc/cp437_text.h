// A text file in the PC's character set (lines ended by CR LF) as a grid of
// cells, the way a PC screen shows its first lines.
#pragma once

#include <string>
#include <string_view>

#include "svg_picture.h"

namespace screen_pictures {

// The Unicode glyph (as UTF-8) the PC shows for a character; 0 and 255 are
// blanks, and so is the form feed, which on the screen clears it and shows
// nothing.
std::string cp437_glyph(unsigned char ch);

// The first lines of `bytes` (as many as the grid has rows) in light gray;
// longer lines are cut at the grid's width.
TextGrid grid_of_text_file(std::string_view bytes, int columns = 80, int rows = 25);

}  // namespace screen_pictures

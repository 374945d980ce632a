// The top ten for the board's web page, VZBG10.HTM: one HTML5 page, UTF-8,
// that needs nothing else (no script, no style sheet or font fetched): the
// colour bulletin's lines in one <pre> on black, text and columns unchanged,
// each part in its palette colour through a few CSS classes, the PC's
// characters as their Unicode glyphs and the page's own characters (& < >
// ") escaped. The form feed of the first line is dropped, leaving it empty;
// lines end with LF.
#pragma once

#include <string>
#include <string_view>

#include "bulletin/bulletin_lines.h"

namespace bulletin {

// The text as HTML: each PC character as its glyph in UTF-8, &, <, > and "
// as entities, a control byte as a blank.
std::string html_text(std::string_view text);

// The page of the lines.
std::string web_page(const BulletinLines& lines);

}  // namespace bulletin

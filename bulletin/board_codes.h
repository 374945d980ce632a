// Board packages expand codes in the display files they show: pipe codes
// ("|" and two characters: a colour, or an MCI code that may show another
// file or pause), @-codes ("@" and capitals, maybe ":" and an argument, and
// "@": some run modules or include files) and "@X" with two hex digits (a
// colour). A player's name is typed by a caller, so in the files a board
// shows as display files no name may hold one: each "|" becomes the PC's
// "│" (0xB3), which looks the same on a board; in a name with two or more
// "@" each of them becomes a blank; and so does the "@" of "@X" and two hex
// digits. Nothing else of the name changes, and its length stays, so every
// column does too. VZBG10.TXT keeps the names as the game wrote them.
#pragma once

#include <string>

#include "bulletin/bulletin_lines.h"

namespace bulletin {

// The PC's vertical line, shown in place of a name's "|".
constexpr char pc_vertical_line = '\xb3';

// The name with its board codes taken out as above.
std::string without_board_codes(std::string_view name);

// The lines with every name part (Part::name) taken through
// without_board_codes; the rest as it is.
BulletinLines without_board_codes(const BulletinLines& lines);

}  // namespace bulletin

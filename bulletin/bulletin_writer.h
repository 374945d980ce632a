// The bulletin VZBG10.TXT: a head naming the game, then for each category a
// titled list of its ten best players with their values. Its lines
// (bulletin_lines.h), with the names' board codes taken out
// (board_codes.h), are also the text and columns of the plain copy
// VZBG10.ASC, the colour bulletin VZBG10.ANS (colour_bulletin.h) and the
// web page VZBG10.HTM (web_page.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bulletin/bulletin_lines.h"
#include "bulletin/ranking.h"
#include "bulletin/short_string.h"

namespace bulletin {

using NumberText = ShortString<20>;  // room for any 64-bit value

// text (its first 80 characters) cut or filled with blanks to width
// characters, the fill before the text when right_aligned, after it
// otherwise. At most 38 blanks are ever added.
LineText pad_to_width(std::string_view text, bool right_aligned, std::int16_t width);

// The decimal text of n, "-" before a negative value.
NumberText number_text(std::int64_t n);

// The line for place 1 to 10: the place right-aligned in two columns, ")",
// the name and dots up to column 30, a blank and the value.
BulletinLine place_bulletin_line(std::int16_t place, std::string_view name, std::int64_t value);

// The bulletin's 69 lines for the players' rankings.
BulletinLines bulletin_lines(const Rankings& rankings);

// The lines as the plain bulletin holds them, every one ended by CR LF.
std::string plain_text(std::span<const BulletinLine> lines);

// The bulletin files one run writes besides VZBG10.TXT, in this order.
struct Bulletins {
  bool for_terminals = false;  // VZBG10.ASC, then VZBG10.ANS
  bool web_page = false;       // VZBG10.HTM
};

// The plain bulletin's text in the stretches written one by one: [0] the
// head, [category] that category's section.
using PlainStretches = std::array<std::string, 1 + category_count>;

// The bytes of every file a run writes, from the lines: the plain bulletin
// and, when asked for (else empty), the plain copy, the colour bulletin and
// the web page, all three from the lines with the names' board codes taken
// out.
struct BulletinTexts {
  PlainStretches plain;
  std::string plain_copy;
  std::string colour;
  std::string web_page;
};
BulletinTexts bulletin_texts(const BulletinLines& lines, Bulletins bulletins);

// Writes the texts to VZBG10.TXT, replacing the old one only once the new
// one is complete, and shows each category's number as its section is
// written. Then writes each other file asked for in the same way, in the
// order above; when one fails, the files before it stay the new ones, it
// and those after it the old ones. A failure ends the program through
// run_time_error.
void write_bulletin(const BulletinTexts& texts, Bulletins bulletins);

}  // namespace bulletin

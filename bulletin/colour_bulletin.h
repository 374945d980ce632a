// The colour bulletin VZBG10.ANS: the plain bulletin's lines, text and
// columns unchanged, with each part in its colour of the palette, for the
// callers whose terminal takes ANSI. Boards show a display file's .ANS form
// to those callers and its plain form to the rest.
//
// Only the sequences of an ANSI-BBS terminal and of ANSI.SYS: the file
// starts with ESC [ 0 ; 40 m ESC [ 2 J ESC [ H (black background, clear the
// screen in it, cursor to the top left) where the plain one has its form
// feed, sets each colour with one SGR, ESC [ 0 ; 3X ; 40 m, or
// ESC [ 0 ; 1 ; 3X ; 40 m for the bright ones (bold is their brightness
// there), always on black, and ends with ESC [ 0 m after the last line end.
// Each line's rest is erased in black (ESC [ K) before its CR LF, so the
// whole bulletin is black to the right edge on a light terminal too; no line
// reaches column 80, so the erase never meets a pending wrap. The cursor is
// never moved otherwise, so the file shows the same when typed to a console.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bulletin/bulletin_lines.h"
#include "console/drawing/pc_colours.h"

namespace bulletin {

// The palette: one PC colour for each part of a line, in the colours of
// setup's screens (the game's name light red, titles light cyan over light
// blue rules, numbers and values white, words light cyan).
constexpr console::Colour palette[part_count] = {
    console::Colour::light_red,   // title: the game's name in the head
    console::Colour::light_cyan,  // heading: a category's title
    console::Colour::light_blue,  // rule: the tildes under them
    console::Colour::white,       // place: " 1) " to "10) "
    console::Colour::light_cyan,  // name: a player's name
    console::Colour::light_blue,  // leader: the dots after it
    console::Colour::white,       // figure: the value
};

constexpr console::Colour colour_of(Part part) { return palette[static_cast<std::size_t>(part)]; }

// The start and the end of the file, and what ends each line.
constexpr std::string_view colour_start = "\x1b[0;40m\x1b[2J\x1b[H";
constexpr std::string_view colour_end = "\x1b[0m";
constexpr std::string_view colour_line_end = "\x1b[K\r\n";

// The SGR that sets the colour on black.
std::string colour_sequence(console::Colour colour);

// The colour bulletin of the lines: the start in place of the page break,
// each line's text with the colour set where a part begins (only where it
// changes), the erase and CR LF after every line, and the end.
std::string colour_text(const BulletinLines& lines);

}  // namespace bulletin

// The bulletin's lines as both bulletin files hold them: each line's text,
// and where each part of it (the title, a name, a value...) begins, which
// the colour bulletin gives its colour. The plain bulletin is the text
// alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bulletin/short_string.h"

namespace bulletin {

constexpr std::size_t line_max = 80;
using LineText = ShortString<line_max>;

// What a stretch of a bulletin line is, for the colour bulletin's palette.
enum class Part : unsigned char {
  title,    // the game's name in the head
  heading,  // a category's title
  rule,     // the tildes under the game's name and under each heading
  place,    // " 1) " to "10) "
  name,     // a player's name
  leader,   // the blank and the dots after the name, up to column 30
  figure,   // the blank in column 31 and the value
};
constexpr std::size_t part_count = static_cast<std::size_t>(Part::figure) + 1;

// Where a part begins on its line: it lasts up to the next mark or the
// line's end. Columns count from 0.
struct PartMark {
  std::uint8_t column = 0;
  Part part = Part::title;
};

// One line of the bulletin, without its line end. A line without marks
// (the blank lines, the page break) has no visible text.
struct BulletinLine {
  LineText text;
  std::array<PartMark, 4> marks{};
  std::size_t mark_count = 0;
};

constexpr std::size_t bulletin_line_count = 69;
using BulletinLines = std::array<BulletinLine, bulletin_line_count>;

// The text of the bulletin's first line: the form feed that starts a new
// page or screen.
constexpr std::string_view page_break = "\f";

}  // namespace bulletin

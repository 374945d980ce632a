/*
 * Turns bulletin lines into one string of text and ANSI sequences. The text is copied in stretches
 * between marks, and a mark adds a sequence only when its colour differs from the one in force,
 * which carries over from line to line.
 */
#include "bulletin/colour_bulletin.h"

#include <algorithm>

namespace bulletin {

std::string colour_sequence(console::Colour colour) {
  const auto number = static_cast<unsigned char>(colour);
  // The leading 0 drops the bold of an earlier bright colour, so a dark one after it does not stay
  // bright.
  std::string s = number < 8 ? "\x1b[0;3" : "\x1b[0;1;3";
  s += static_cast<char>('0' + console::ansi_index(number));
  s += ";40m";
  return s;
}

std::string colour_text(const BulletinLines& lines) {
  std::string text;
  text.reserve(6144);
  int current = -1;  // the colour last set; none at the start
  for (const BulletinLine& line : lines) {
    const std::string_view chars = text_of(line.text);
    if (chars == page_break) {
      text += colour_start;
      text += colour_line_end;
      continue;
    }
    std::size_t from = 0;
    for (std::size_t m = 0; m < line.mark_count; ++m) {
      const PartMark mark = line.marks[m];
      const std::size_t column = std::min<std::size_t>(mark.column, chars.size());
      // Marks must stand in ascending column order, as this subtraction is unsigned.
      text += chars.substr(from, column - from);
      from = column;
      const console::Colour colour = colour_of(mark.part);
      if (static_cast<int>(colour) != current) {
        text += colour_sequence(colour);
        current = static_cast<int>(colour);
      }
    }
    text += chars.substr(from);
    text += colour_line_end;
  }
  text += colour_end;
  return text;
}

}  // namespace bulletin

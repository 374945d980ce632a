/*
 * Replaces the characters in player names that a board would act on, one for one, so that lengths
 * and the columns in the marks stay valid. The form for whole lines works on a copy: it finds each
 * name between its own mark and the next one, or the line's end, and passes that stretch to the
 * form for a single name.
 */
#include "bulletin/board_codes.h"

#include <algorithm>

namespace bulletin {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "@X" (either case) and two hex digits begin at i.
bool colour_code_at(std::string_view name, std::size_t i) {
  return i + 3 < name.size() && name[i] == '@' && (name[i + 1] == 'X' || name[i + 1] == 'x') &&
         is_hex_digit(name[i + 2]) && is_hex_digit(name[i + 3]);
}

}  // namespace

std::string without_board_codes(std::string_view name) {
  // Counted over the whole name first, so that the first "@" is already judged by a later one:
  // "a@b" keeps its "@", "a@b@c" becomes "a b c".
  const bool blank_every_at = std::count(name.begin(), name.end(), '@') >= 2;
  std::string shown(name);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '|') shown[i] = pc_vertical_line;
    if (name[i] == '@' && (blank_every_at || colour_code_at(name, i))) shown[i] = ' ';
  }
  return shown;
}

BulletinLines without_board_codes(const BulletinLines& lines) {
  BulletinLines shown = lines;
  for (BulletinLine& line : shown) {
    for (std::size_t m = 0; m < line.mark_count; ++m) {
      if (line.marks[m].part != Part::name) continue;
      const std::size_t from = std::min<std::size_t>(line.marks[m].column, line.text.length);
      const std::size_t to =
          m + 1 < line.mark_count ? std::min<std::size_t>(line.marks[m + 1].column, line.text.length) : line.text.length;
      const std::string name = without_board_codes(std::string_view(line.text.chars + from, to - from));
      // Fits exactly, since the name comes back as long as it went in.
      std::copy(name.begin(), name.end(), line.text.chars + from);
    }
  }
  return shown;
}

}  // namespace bulletin

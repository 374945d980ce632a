// Draws a text screen (a grid of character cells in the PC's 16 colours) as
// an SVG image: one text element per row, so the picture stays small, sharp
// at any size, and its words can be searched and copied.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace screen_pictures {

constexpr int light_gray = 7;  // the PC's normal text colour
constexpr int black = 0;
constexpr int white = 15;  // a light terminal's own background

// One character cell: its glyph as UTF-8 and its PC colours (0-15).
struct TextCell {
  std::string glyph = " ";
  int colour = light_gray;
  int background = black;
};

struct CellPos {
  int x = 1;  // column, from 1
  int y = 1;  // row, from 1
};

struct TextGrid {
  int columns = 80;
  int rows = 25;
  std::vector<TextCell> cells = std::vector<TextCell>(80 * 25);  // row by row
  std::optional<CellPos> cursor{};  // drawn as the PC's underline cursor

  TextCell& at(int x, int y) { return cells[static_cast<std::size_t>((y - 1) * columns + (x - 1))]; }
  const TextCell& at(int x, int y) const { return cells[static_cast<std::size_t>((y - 1) * columns + (x - 1))]; }
};

// The PC colour (0-15) that an ANSI palette index shows; the PC counts blue
// as 1 and red as 4, ANSI the other way round. Anything else (the
// terminal's own colour, direct colour) gives `otherwise`.
int pc_colour_of_ansi(int ansi_index, int otherwise);

// The SVG document; `title` becomes its <title>.
std::string svg_of(const TextGrid& grid, std::string_view title);

}  // namespace screen_pictures

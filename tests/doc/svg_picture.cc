#include "svg_picture.h"

#include <array>

namespace screen_pictures {

namespace {

// A cell is 8 by 16 pixels, as on the PC's VGA text screen.
constexpr int cell_width = 8;
constexpr int cell_height = 16;
// DejaVu Sans Mono's glyphs are 0.602 em wide: 8 pixels at this size, so the
// columns line up even where a renderer ignores textLength.
constexpr const char* font_size = "13.3";
constexpr int baseline_above_bottom = 4;

constexpr std::array<const char*, 16> pc_palette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

bool is_blank(const TextCell& c) { return c.glyph == " "; }

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
}

std::string attribute(const char* name, int value) { return std::string(" ") + name + "=\"" + std::to_string(value) + "\""; }

// Background stretches of one colour other than black, as rectangles.
void append_backgrounds(std::string& out, const TextGrid& grid, int y) {
  for (int x = 1; x <= grid.columns;) {
    const int colour = grid.at(x, y).background;
    int end = x;
    while (end <= grid.columns && grid.at(end, y).background == colour) ++end;
    if (colour != black) {
      out += "<rect" + attribute("x", (x - 1) * cell_width) + attribute("y", (y - 1) * cell_height) +
             attribute("width", (end - x) * cell_width) + attribute("height", cell_height) + " fill=\"" +
             pc_palette[static_cast<std::size_t>(colour & 15)] + "\"/>\n";
    }
    x = end;
  }
}

// One row as a text element with a tspan per colour, as a blank looks the
// same in every colour. Each tspan is placed and stretched to its cells, so
// the columns line up in any monospace font; as renderers disagree on
// blanks at the end of a stretched piece, the blanks between two colours
// stand outside the tspans, where they only keep the row's words apart for
// searching and copying. Blanks at either end of the row are left out.
void append_row_text(std::string& out, const TextGrid& grid, int y) {
  int first = 1;
  while (first <= grid.columns && is_blank(grid.at(first, y))) ++first;
  int last = grid.columns;
  while (last >= first && is_blank(grid.at(last, y))) --last;
  if (first > last) return;
  out += "<text" + attribute("y", y * cell_height - baseline_above_bottom) + ">";
  for (int x = first; x <= last;) {
    const int colour = grid.at(x, y).colour;
    int end = x + 1;
    while (end <= last && (is_blank(grid.at(end, y)) || grid.at(end, y).colour == colour)) ++end;
    int text_end = end;
    while (is_blank(grid.at(text_end - 1, y))) --text_end;
    out += "<tspan" + attribute("x", (x - 1) * cell_width) + attribute("textLength", (text_end - x) * cell_width) +
           " lengthAdjust=\"spacingAndGlyphs\" fill=\"" + pc_palette[static_cast<std::size_t>(colour & 15)] + "\">";
    std::string text;
    for (int i = x; i < text_end; ++i) text += grid.at(i, y).glyph;  // empty: right half of a wide glyph
    append_escaped(out, text);
    out += "</tspan>" + std::string(static_cast<std::size_t>(end - text_end), ' ');
    x = end;
  }
  out += "</text>\n";
}

}  // namespace

int pc_colour_of_ansi(int ansi_index, int otherwise) {
  constexpr std::array<int, 8> pc_of_ansi = {0, 4, 2, 6, 1, 5, 3, 7};
  if (ansi_index < 0 || ansi_index > 15) return otherwise;
  return (ansi_index & 8) | pc_of_ansi[static_cast<std::size_t>(ansi_index & 7)];
}

std::string svg_of(const TextGrid& grid, std::string_view title) {
  const int width = grid.columns * cell_width;
  const int height = grid.rows * cell_height;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\"" + attribute("width", width) +
                    attribute("height", height) + " viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) +
                    "\" font-family=\"DejaVu Sans Mono,Consolas,Menlo,monospace\" font-size=\"" + font_size + "\"" +
                    " xml:space=\"preserve\">\n<title>";
  append_escaped(out, title);
  out += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  for (int y = 1; y <= grid.rows; ++y) append_backgrounds(out, grid, y);
  for (int y = 1; y <= grid.rows; ++y) append_row_text(out, grid, y);
  if (grid.cursor) {
    out += "<rect" + attribute("x", (grid.cursor->x - 1) * cell_width) +
           attribute("y", grid.cursor->y * cell_height - 3) + attribute("width", cell_width) +
           attribute("height", 2) + " fill=\"" + pc_palette[light_gray] + "\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace screen_pictures

// The drawing of text screens as SVG: PC colours, one text element per row
// whose words read as on the screen, and text files in the PC's characters.
#include "svg_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "cp437_text.h"

namespace screen_pictures {
namespace {

// Writes one character per cell from column x on. Nothing stops at the row's end: text past the
// last column would run into the next row. x moves on only in the second statement, so glyph and
// colour go to the same cell.
void put(TextGrid& grid, int x, int y, const std::string& ascii, int colour) {
  for (char c : ascii) {
    grid.at(x, y).glyph = std::string(1, c);
    grid.at(x++, y).colour = colour;
  }
}

// The fallback 99 lies outside 0-15, so it cannot be mistaken for a colour. ANSI 9 keeps its
// brightness bit 8 and turns its 1 into 4, giving 12.
TEST(PcColourOfAnsi, SwapsBlueAndRedAndKeepsBrightness) {
  struct Case {
    int ansi, pc;
  } cases[] = {{0, 0}, {1, 4}, {3, 6}, {4, 1}, {6, 3}, {7, 7}, {8, 8}, {9, 12}, {11, 14}, {12, 9}, {14, 11}, {15, 15},
               {-1, 99}, {-2, 99}, {16, 99}};
  for (const Case& c : cases) EXPECT_EQ(pc_colour_of_ansi(c.ansi, 99), c.pc) << "ANSI " << c.ansi;
}

TEST(SvgOf, ARowIsOneTextWithATspanPerColourPlacedOnItsCells) {
  TextGrid grid;
  put(grid, 3, 2, "1)", 15);
  put(grid, 5, 2, " Tom & <Jerry>", 11);
  // Column 30 ends the piece that starts with "Tom" in column 6: 25 cells of 8 pixels, hence a
  // textLength of 200.
  put(grid, 30, 2, "x", 11);
  put(grid, 80, 25, "#", 12);
  const std::string svg = svg_of(grid, "a <test>");

  EXPECT_NE(svg.find("<title>a &lt;test&gt;</title>"), std::string::npos) << svg;
  // The blank after "1)" stands between the pieces; the gap up to "x" stays
  // in the light cyan piece; the blanks before "1)" and after "x" are left
  // out.
  EXPECT_NE(svg.find("<text y=\"28\">"
                     "<tspan x=\"16\" textLength=\"16\" lengthAdjust=\"spacingAndGlyphs\" fill=\"#FFFFFF\">1)</tspan> "
                     "<tspan x=\"40\" textLength=\"200\" lengthAdjust=\"spacingAndGlyphs\" fill=\"#55FFFF\">"
                     "Tom &amp; &lt;Jerry&gt;           x</tspan></text>\n"),
            std::string::npos)
      << svg;
  // Column 80 starts at 79 * 8 = 632 pixels.
  EXPECT_NE(svg.find("<tspan x=\"632\" textLength=\"8\" lengthAdjust=\"spacingAndGlyphs\" fill=\"#FF5555\">#</tspan>"),
            std::string::npos)
      << svg;
  // Row 1 would have its baseline at 16 - 4 = 12.
  EXPECT_EQ(svg.find("<text y=\"12\">"), std::string::npos) << "a blank row draws no text";
  EXPECT_NE(svg.find("width=\"640\" height=\"400\""), std::string::npos);
}

TEST(SvgOf, DrawsTheCursorAndBackgroundsOnlyWhereThereAreAny) {
  TextGrid grid;
  // The rectangle behind the whole picture has no x attribute, so this search finds only cursors
  // and cell backgrounds.
  EXPECT_EQ(svg_of(grid, "").find("<rect x="), std::string::npos);
  grid.cursor = CellPos{7, 10};
  grid.at(2, 1).background = 1;
  grid.at(3, 1).background = 1;
  const std::string svg = svg_of(grid, "");
  // Column 7 starts at 6 * 8 = 48, and the line lies 3 pixels above the bottom of row 10: 160 - 3
  // = 157.
  EXPECT_NE(svg.find("<rect x=\"48\" y=\"157\" width=\"8\" height=\"2\" fill=\"#AAAAAA\"/>"), std::string::npos) << svg;
  // The two neighbouring blue cells are joined into one rectangle 16 pixels wide.
  EXPECT_NE(svg.find("<rect x=\"8\" y=\"0\" width=\"16\" height=\"16\" fill=\"#0000AA\"/>"), std::string::npos) << svg;
}

TEST(GridOfTextFile, ShowsTheFirstLinesInThePcCharactersCutToTheScreen) {
  // Four lines for a grid of three rows: the 90 w's are cut to 80, and "last" is not shown.
  const std::string file = "\f\r\n \xC9\xCD\xBB caf\x82\x01\r\n" + std::string(90, 'w') + "\r\nlast";
  const TextGrid grid = grid_of_text_file(file, 80, 3);
  auto row = [&](int y) {
    std::string text;
    for (int x = 1; x <= grid.columns; ++x) text += grid.at(x, y).glyph;
    // On a blank row the search gives npos, and adding 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(1), "") << "the form feed shows nothing";
  EXPECT_EQ(row(2), " ╔═╗ café☺");
  EXPECT_EQ(row(3), std::string(80, 'w'));
  EXPECT_EQ(grid.at(1, 3).colour, light_gray);
  EXPECT_FALSE(grid.cursor.has_value());
  EXPECT_EQ(grid_of_text_file("a\r\nb", 80, 25).at(1, 2).glyph, "b") << "a last line without a line end";
  EXPECT_EQ(cp437_glyph(0xFF), " ");
  EXPECT_EQ(cp437_glyph(0x7F), "⌂");
  EXPECT_EQ(cp437_glyph(0xE1), "ß");
}

}  // namespace
}  // namespace screen_pictures

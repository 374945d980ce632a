#include "bulletin/colour_bulletin.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "bulletin/bulletin_writer.h"

namespace {

using bulletin::Part;
using bulletin::PlayerTable;
using console::Colour;

PlayerTable worked_example() {
  PlayerTable players{};
  const char* const names[] = {"Ann", "Bob", "Cy"};
  const std::int32_t experience[] = {915, 407, 98};
  for (int i = 0; i < 3; ++i) {
    players[i].name = bulletin::short_string<bulletin::name_max>(names[i]);
    players[i].experience = experience[i];
  }
  // PC characters and control bytes in a name; the ESC must not reach the file.
  players[3].name = bulletin::short_string<bulletin::name_max>("\x8eRGON\x1b[2J\x82");
  players[3].kills = 4;
  return players;
}

TEST(ColourSequence, SetsEachPcColourOnBlackWithBoldForTheBrightOnes) {
  struct Case {
    Colour colour;
    std::string expected;
  };
  const Case cases[] = {
      {Colour::black, "\x1b[0;30;40m"},         {Colour::blue, "\x1b[0;34;40m"},
      {Colour::green, "\x1b[0;32;40m"},         {Colour::cyan, "\x1b[0;36;40m"},
      {Colour::red, "\x1b[0;31;40m"},           {Colour::magenta, "\x1b[0;35;40m"},
      {Colour::brown, "\x1b[0;33;40m"},         {Colour::light_grey, "\x1b[0;37;40m"},
      {Colour::dark_grey, "\x1b[0;1;30;40m"},   {Colour::light_blue, "\x1b[0;1;34;40m"},
      {Colour::light_green, "\x1b[0;1;32;40m"}, {Colour::light_cyan, "\x1b[0;1;36;40m"},
      {Colour::light_red, "\x1b[0;1;31;40m"},   {Colour::light_magenta, "\x1b[0;1;35;40m"},
      {Colour::yellow, "\x1b[0;1;33;40m"},      {Colour::white, "\x1b[0;1;37;40m"},
  };
  for (const Case& c : cases) EXPECT_EQ(bulletin::colour_sequence(c.colour), c.expected) << int(c.colour);
}

// The parts of a place line begin at the place, the name, the blank before
// the dots and the blank before the value; an empty name has no part.
TEST(PlaceBulletinLine, MarksEachPartWhereItBegins) {
  for (std::size_t n = 0; n <= bulletin::name_max; ++n) {
    SCOPED_TRACE("name of " + std::to_string(n));
    const bulletin::BulletinLine line = bulletin::place_bulletin_line(3, std::string(n, 'n'), 12);
    std::vector<std::pair<int, Part>> marks;
    for (std::size_t m = 0; m < line.mark_count; ++m) marks.emplace_back(line.marks[m].column, line.marks[m].part);
    std::vector<std::pair<int, Part>> expected = {{0, Part::place}};
    if (n > 0) expected.emplace_back(4, Part::name);
    expected.emplace_back(4 + static_cast<int>(n), Part::leader);
    expected.emplace_back(30, Part::figure);
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(std::string(bulletin::text_of(line.text)),
              std::string(bulletin::text_of(bulletin::place_bulletin_line(3, std::string(n, 'n'), 12).text)));
  }
}

TEST(ColourText, ColoursThePlainLinesOnlyWhereTheColourChanges) {
  const bulletin::BulletinLines lines = bulletin::bulletin_lines(bulletin::rank_players(worked_example()));
  const std::string text = bulletin::colour_text(lines);
  const std::string light_red = "\x1b[0;1;31;40m", light_cyan = "\x1b[0;1;36;40m", light_blue = "\x1b[0;1;34;40m",
                    white = "\x1b[0;1;37;40m";
  const std::string end = "\x1b[K\r\n";  // each line's rest erased in the colours set
  const std::string head_and_first_places =
      "\x1b[0;40m\x1b[2J\x1b[H" + end + " " + end + light_red + "  -:[ Vornaheim: Skarnvel ]:-" + end + light_blue +
      "      ~~~~~~~~~~~~~~~~~~~" + end + " " + end + light_cyan + "Experience Points" + end + light_blue +
      "~~~~~~~~~~~~~~~~~" + end + white + " 1) " + light_cyan + "Ann" + light_blue + " ......................" +
      white + " 915" + end + " 2) " + light_cyan + "Bob" + light_blue + " ......................" + white + " 407" + end;
  EXPECT_EQ(text.substr(0, head_and_first_places.size()), head_and_first_places);
  // A name of PC characters keeps its bytes, its control bytes made blanks.
  EXPECT_NE(text.find(end + " 4) " + light_cyan + "\x8eRGON [2J\x82" + light_blue + " ..............." + white + " 0" + end),
            std::string::npos);
  // An empty name: the dots and their fill follow the place directly.
  EXPECT_NE(text.find(end + " 5) " + light_blue + " .......................  " + white + " 0" + end), std::string::npos);
  EXPECT_TRUE(text.ends_with(end + "10) " + light_blue + " .......................  " + white + " 0" + end + "\x1b[0m"));
}

// Taken out its start, end, erases and SGR sequences, the colour bulletin is
// the plain one with an empty first line for the form feed: the same 69
// lines, the same text at the same columns, and no control byte but ESC, CR
// and LF. Every line ends with the erase, and none reaches column 80.
TEST(ColourText, IsThePlainTextWithTheStartInPlaceOfTheFormFeed) {
  const PlayerTable players = worked_example();
  const std::string text = bulletin::colour_text(bulletin::bulletin_lines(bulletin::rank_players(players)));
  const std::string start = "\x1b[0;40m\x1b[2J\x1b[H";
  ASSERT_TRUE(text.starts_with(start + "\x1b[K\r\n"));
  ASSERT_TRUE(text.ends_with("\x1b[K\r\n\x1b[0m"));
  const std::string body = text.substr(start.size(), text.size() - start.size() - 4);
  for (const char c : body) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 32 && byte != 27 && byte != '\r' && byte != '\n') << "byte " << int(byte);
  }
  EXPECT_EQ(std::regex_replace(body, std::regex("\x1b\\[K\r\n"), "").find("\r\n"), std::string::npos)
      << "a line end without the erase before it";
  const std::regex sgr("\x1b\\[0;(1;)?3[0-7];40m|\x1b\\[K");
  const std::string plain = std::regex_replace(body, sgr, "");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << "a sequence other than SGR and the erase";
  std::string expected = bulletin::plain_text(bulletin::bulletin_lines(bulletin::rank_players(players)));
  ASSERT_TRUE(expected.starts_with("\f"));
  EXPECT_EQ(plain, expected.substr(1));
  for (std::size_t from = 0, end = 0; (end = plain.find("\r\n", from)) != std::string::npos; from = end + 2)
    EXPECT_LE(end - from, 79u) << "a line reaches column 80: " << plain.substr(from, end - from);
}

}  // namespace

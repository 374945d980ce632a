/*
 * Checks the bulletin's text from its smallest parts up to the whole: padding and numbers first,
 * then a single place line, then the complete text. The whole-text tests fill a PlayerTable, let
 * rank_players order it, bulletin_lines lay it out and plain_text join it, and then split the
 * result again at each CR LF. Their fixed indexes rest on a layout of four head lines and five
 * sections of 13 lines, so each checks for 69 lines before it reads one.
 */
#include "bulletin/bulletin_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bulletin::PlayerStats;
using bulletin::PlayerTable;

// Copies the result into a std::string within the same expression, so the comparison does not
// depend on how long the padded value lives.
std::string padded(const std::string& text, bool right_aligned, std::int16_t width) {
  return std::string(bulletin::text_of(bulletin::pad_to_width(text, right_aligned, width)));
}

// Takes only the text of the line; its other parts are not looked at here.
std::string place(std::int16_t p, const std::string& name, std::int64_t value) {
  return std::string(bulletin::text_of(bulletin::place_bulletin_line(p, name, value).text));
}

// Fields not set here keep their defaults, which count as 0 in the other categories.
PlayerStats player(const std::string& name, std::int32_t experience) {
  PlayerStats p;
  p.name = bulletin::short_string<bulletin::name_max>(name);
  p.experience = experience;
  return p;
}


// The lines of text, each without its CR LF; text must end in CR LF.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    // A last line without its CR LF is reported and dropped, so the caller's line count comes out
    // short as well. A lone CR or LF does not split: it stays inside its line, where the control
    // byte test can find it.
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end in CR LF";
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(PadToWidth, CutsOrFillsWithAtMost38Blanks) {
  struct Case {
    std::string text;
    bool right_aligned;
    std::int16_t width;
    std::string expected;
  };
  const std::string long_text(100, 'x');
  // Too long a text loses its right end under either alignment: "abcdef" at width 3 gives "abc"
  // both times. Widths of 0 and below give an empty text. The blanks stop at 38, so "ab" at width
  // 100 becomes 40 characters, not 100, and the 100 characters of long_text come back as 80 at
  // width 90.
  const Case cases[] = {
      {"abc", false, 5, "abc  "},
      {"abc", true, 5, "  abc"},
      {"abcdef", false, 3, "abc"},
      {"abcdef", true, 3, "abc"},
      {"abc", false, 3, "abc"},
      {"abc", false, 1, "a"},
      {"abc", true, 1, "a"},
      {"", true, 1, " "},
      {"abc", false, 0, ""},
      {"abc", true, -4, ""},
      {"", false, 38, std::string(38, ' ')},
      {"", false, 39, std::string(38, ' ')},
      {"ab", true, 100, std::string(38, ' ') + "ab"},
      {long_text, false, 90, std::string(80, 'x')},
      {long_text, false, 30, std::string(30, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(padded(c.text, c.right_aligned, c.width), c.expected)
        << '"' << c.text << "\" " << c.right_aligned << ' ' << c.width;
  }
}

TEST(NumberText, GivesTheFullDecimalText) {
  struct Case {
    std::int64_t n;
    std::string expected;
  };
  // The values beyond 32 bits matter because two crystal fields are added: their extremes give
  // 4000000000 and -4294967296. INT64_MIN has no positive counterpart in 64 bits, so it cannot be
  // written by negating it first.
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {-12, "-12"},
      {2147483647, "2147483647"},
      {-1000000000, "-1000000000"},
      {-2147483647 - 1, "-2147483648"},
      {4000000000LL, "4000000000"},
      {-4294967296LL, "-4294967296"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(bulletin::text_of(bulletin::number_text(c.n))), c.expected);
}

TEST(PlaceLine, LaysOutPlaceNameDotsAndValue) {
  struct Case {
    std::int16_t place;
    std::string name;
    std::int64_t value;
    std::string expected;
  };
  // The place is right-aligned in two characters and the dots fill up to column 30, but there are
  // at most 23 of them. "Al" needs exactly 23; "J" and the empty name need more and get one and
  // two blanks after the dots instead.
  const Case cases[] = {
      {4, "", 0, " 4)  .......................   0"},
      {4, "J", 7, " 4) J .......................  7"},
      {2, "Al", 5, " 2) Al ....................... 5"},
      {1, "Ann", 915, " 1) Ann ...................... 915"},
      {10, "Grimwald the Patient", 456, "10) Grimwald the Patient ..... 456"},
      {7, "Dee", -12, " 7) Dee ...................... -12"},
      {9, "Max", 2147483647, " 9) Max ...................... 2147483647"},
      {3, "Min", -2147483647 - 1, " 3) Min ...................... -2147483648"},
      {5, "Rich", 4000000000LL, " 5) Rich ..................... 4000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(place(c.place, c.name, c.value), c.expected) << c.name;
}

TEST(PlaceLine, EndsTheNameCellAtColumnThirty) {
  // Runs from the empty name to the longest one, both included: the value must start in the same
  // column for all of them.
  for (std::size_t n = 0; n <= bulletin::name_max; ++n) {
    const std::string line = place(10, std::string(n, 'n'), 1);
    EXPECT_EQ(line.size(), 32u) << n;
    EXPECT_EQ(line.substr(30), " 1") << n;
  }
  // 30 columns, a blank and the 10 digits make 41. The lowest value has a minus sign as well,
  // hence 42 below.
  EXPECT_EQ(place(10, std::string(20, 'n'), 2147483647).size(), 41u);
  EXPECT_EQ(place(10, std::string(20, 'n'), -2147483647 - 1).size(), 42u);
}

TEST(BulletinText, WritesTheHeadAndTheWorkedExampleSection) {
  PlayerTable players{};
  players[0] = player("Ann", 915);
  players[1] = player("Bob", 407);
  players[2] = player("Cy", 98);
  const std::vector<std::string> lines = lines_of(bulletin::plain_text(bulletin::bulletin_lines(bulletin::rank_players(players))));
  ASSERT_EQ(lines.size(), 69u);
  const std::vector<std::string> head_and_first_section = {
      "\f",
      " ",
      "  -:[ Vornaheim: Skarnvel ]:-",
      "      ~~~~~~~~~~~~~~~~~~~",
      " ",
      "Experience Points",
      "~~~~~~~~~~~~~~~~~",
      " 1) Ann ...................... 915",
      " 2) Bob ...................... 407",
      " 3) Cy ....................... 98",
      " 4)  .......................   0",
      " 5)  .......................   0",
      " 6)  .......................   0",
      " 7)  .......................   0",
      " 8)  .......................   0",
      " 9)  .......................   0",
      "10)  .......................   0",
  };
  // The 4 head lines and the 13 lines of the first section.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 17), head_and_first_section);
  // In the other categories all three tie at 0 with the empty slots.
  EXPECT_EQ(lines[17], " ");
  EXPECT_EQ(lines[18], "Level");
  EXPECT_EQ(lines[19], "~~~~~");
  // Equal values keep the order of the slots, so these three come ahead of the empty slots that
  // also count as 0.
  EXPECT_EQ(lines[20], " 1) Ann ...................... 0");
  EXPECT_EQ(lines[21], " 2) Bob ...................... 0");
  EXPECT_EQ(lines[22], " 3) Cy ....................... 0");
}

TEST(BulletinText, TitlesEachSectionWithItsUnderline) {
  const PlayerTable players{};
  const std::vector<std::string> lines = lines_of(bulletin::plain_text(bulletin::bulletin_lines(bulletin::rank_players(players))));
  ASSERT_EQ(lines.size(), 69u);
  const std::vector<std::string> titles = {"Experience Points", "Level", "Total Water Crystals",
                                           "Maximum Hit Points", "Total Kills"};
  for (std::size_t c = 0; c < titles.size(); ++c) {
    // Index of the blank line that opens section c, counted from 0: 4 for the first section and 56
    // for the last.
    const std::size_t first = 4 + 13 * c;
    EXPECT_EQ(lines[first], " ");
    EXPECT_EQ(lines[first + 1], titles[c]);
    EXPECT_EQ(lines[first + 2], std::string(titles[c].size(), '~'));
  }
}

TEST(BulletinText, OfOnlyEmptySlotsHas69LinesAnd1941Bytes) {
  const PlayerTable players{};
  const std::string text = bulletin::plain_text(bulletin::bulletin_lines(bulletin::rank_players(players)));
  // The head takes 64 bytes, the blank lines, titles and underlines 177, and the 50 place lines of
  // 32 characters and a CR LF 1700.
  EXPECT_EQ(text.size(), 1941u);
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 69u);
  for (std::size_t c = 0; c < 5; ++c) {
    for (std::size_t p = 1; p <= 10; ++p) {
      const std::string number = p < 10 ? " " + std::to_string(p) : "10";
      // Place p follows the blank line, title and underline of its section: index 7 for the first
      // place of all, 68 for the last.
      EXPECT_EQ(lines[4 + 13 * c + 2 + p], number + ")  .......................   0");
    }
  }
}

TEST(BulletinText, CutsALongStoredNameToTwentyCharactersOnTheLine) {
  PlayerTable players{};
  players[0].name = bulletin::short_string<bulletin::name_max>("Abcdefghijklmnopqrstuvwxy");
  players[0].kills = 3;
  const std::vector<std::string> lines = lines_of(bulletin::plain_text(bulletin::bulletin_lines(bulletin::rank_players(players))));
  ASSERT_EQ(lines.size(), 69u);
  EXPECT_EQ(lines[59], " 1) Abcdefghijklmnopqrst ..... 3");
}

// Wherever it stands in a name, at its first or its twentieth character.
TEST(BulletinText, WritesAControlByteAsABlankAtEitherEndOfAName) {
  struct Case {
    std::string name;
    std::string line;
  };
  // The first literal is split after \x1b because A, b and c are hex digits and would be read as
  // part of the escape. The lone CR is laid out like any one-character name, with 23 dots and two
  // blanks: the blank that replaces it still counts as a character.
  const Case cases[] = {
      {"\x1b" "Abc", " 1)  Abc ..................... 7"},
      {"Abcdefghijklmnopqrs\x1b", " 1) Abcdefghijklmnopqrs  ..... 7"},
      {"\r", " 1)   .......................  7"},
  };
  for (const Case& c : cases) {
    PlayerTable players{};
    players[0].name = bulletin::short_string<bulletin::name_max>(c.name);
    players[0].experience = 7;
    const std::vector<std::string> lines = lines_of(bulletin::plain_text(bulletin::bulletin_lines(bulletin::rank_players(players))));
    ASSERT_EQ(lines.size(), 69u);
    EXPECT_EQ(lines[7], c.line) << c.name.size() << " characters";
  }
}

// Every control byte in a name is written as a blank: the file keeps its 69
// lines, carries no control byte (no CR or LF of its own, no ESC for the
// callers' terminals, no 26 that ends it early) and its columns stay put.
TEST(BulletinText, WritesEachControlByteOfANameAsABlank) {
  // DEL lies apart from the others, which run from 0 to 31.
  std::vector<int> controls = {127};
  for (int ch = 0; ch < 32; ++ch) controls.push_back(ch);
  for (const int ch : controls) {
    SCOPED_TRACE("byte " + std::to_string(ch));
    PlayerTable players{};
    // Built by appending a char, so that byte 0 becomes part of the name; in a C string it would
    // end it.
    players[0].name = bulletin::short_string<bulletin::name_max>(std::string("Ab") + static_cast<char>(ch) + "cd");
    players[0].experience = 7;
    const std::string text = bulletin::plain_text(bulletin::bulletin_lines(bulletin::rank_players(players)));
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 69u);
    EXPECT_EQ(lines[7], " 1) Ab cd .................... 7");
    // Starts at the second line, since the first is the form feed, a control byte that belongs
    // there. The cast keeps PC characters from 128 up from counting as negative, and so as below
    // 32, where char is signed.
    for (std::size_t i = 1; i < lines.size(); ++i)
      for (const char c : lines[i])
        EXPECT_FALSE(static_cast<unsigned char>(c) < 32 || c == 127) << "line " << i + 1 << " holds byte " << int(c);
  }
}

}  // namespace

#include "bulletin/board_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "bulletin/bulletin_writer.h"

namespace {

// Names as callers might type them, and what the display files show.
TEST(WithoutBoardCodes, BreaksEveryPipeAtAndColourCode) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"|12Red|07", "\xb3" "12Red\xb3" "07"},          // colour codes
      {"|PN |UN |FIRST", "\xb3PN \xb3UN \xb3" "FIRST"},  // MCI codes, short and long
      {"|", "\xb3"},                                   // a lone pipe
      {"@BBS@", " BBS "},                              // an @-code
      {"@INCLUDE:NEWS@", " INCLUDE:NEWS "},            // with an argument
      {"@PAUSE@@CLS@", " PAUSE  CLS "},
      {"|12@BBS@", "\xb3" "12 BBS "},                  // the measured name
      {"@X1F", " X1F"},                                // a colour code of its own
      {"Ann@x0aB", "Ann x0aB"},                        // either case
      {"@xFf", " xFf"},
      {"@X1", "@X1"},                                  // too short for one
      {"@XG1", "@XG1"},                                // no hex digits
      {"@", "@"},                                      // a lone @
      {"sysop@example.org", "sysop@example.org"},      // e-mail-like, as it is
      {"Grimwald the Patient", "Grimwald the Patient"},
      {"\x8eRGON \xb3", "\x8eRGON \xb3"},              // PC characters kept
  };
  for (const Case& c : cases) EXPECT_EQ(bulletin::without_board_codes(c.name), c.shown) << c.name;
}

// Only the names change, in place: the heads, the dots and the values keep
// their bytes and every part its column.
TEST(WithoutBoardCodes, ChangesOnlyTheNamesOfTheLines) {
  bulletin::PlayerTable players{};
  players[0].name = bulletin::short_string<bulletin::name_max>("|12@BBS@");
  players[0].experience = 7;
  players[1].name = bulletin::short_string<bulletin::name_max>("a@b");
  const bulletin::BulletinLines lines = bulletin::bulletin_lines(bulletin::rank_players(players));
  const bulletin::BulletinLines shown = bulletin::without_board_codes(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(shown[i].mark_count, lines[i].mark_count) << i;
    for (std::size_t m = 0; m < lines[i].mark_count; ++m) EXPECT_EQ(shown[i].marks[m].column, lines[i].marks[m].column);
  }
  EXPECT_EQ(std::string(bulletin::text_of(shown[7].text)), " 1) \xb3" "12 BBS  ................. 7");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string expected(bulletin::text_of(lines[i].text));
    if (const std::size_t at = expected.find("|12@BBS@"); at != std::string::npos) expected.replace(at, 8, "\xb3" "12 BBS ");
    EXPECT_EQ(bulletin::text_of(shown[i].text), expected) << "line " << i;
  }
}

}  // namespace

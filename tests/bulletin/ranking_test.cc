/*
 * Checks how players are ordered for the bulletin: the stable descending sort, the key taken for a
 * category, and build_ranking, which joins the two and copies out the top ten. Results are turned
 * into "name=key" strings, so one comparison covers both order and value. Two rules run through
 * the tests: equal keys keep record order, and unused slots take part with key 0, so a player with
 * a negative figure ranks below them.
 */
#include "bulletin/ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bulletin::PlayerStats;
using bulletin::PlayerTable;
using bulletin::RankEntry;

RankEntry entry(const std::string& name, std::int64_t key) {
  return {bulletin::short_string<bulletin::name_max>(name), key};
}

// The rows as "name=key", in table order.
std::vector<std::string> rows_of(const std::vector<RankEntry>& table) {
  std::vector<std::string> rows;
  for (const RankEntry& e : table) rows.push_back(std::string(bulletin::text_of(e.name)) + "=" + std::to_string(e.key));
  return rows;
}

// Takes the table by value, so sorting leaves the test case's own copy as it was. The count n is
// passed apart from the table's size because several cases make the two differ.
std::vector<std::string> sorted(std::vector<RankEntry> table, std::int16_t n) {
  bulletin::sort_descending(table, n);
  return rows_of(table);
}

PlayerStats player(const std::string& name) {
  PlayerStats p;
  p.name = bulletin::short_string<bulletin::name_max>(name);
  return p;
}

// The top ten as "name=value".
std::vector<std::string> top_ten(const PlayerTable& players, int category) {
  // Left without values on purpose of the call below: build_ranking has to fill both before they
  // are read.
  bulletin::RankingTable ranking;
  bulletin::TopTen top;
  bulletin::build_ranking(players, category, ranking, top);
  std::vector<std::string> rows;
  for (int r = 0; r < bulletin::top_count; ++r) {
    rows.push_back(std::string(bulletin::text_of(top.names[r])) + "=" + std::to_string(top.values[r]));
  }
  return rows;
}

TEST(SortDescending, OrdersLargestFirstAndKeepsEqualKeysInTableOrder) {
  struct Case {
    const char* what;
    std::vector<RankEntry> table;
    std::int16_t n;
    std::vector<std::string> expected;
  };
  const std::vector<RankEntry> mixed = {entry("a", 3), entry("b", 1), entry("c", 2)};
  // A count of 1 or less leaves the table alone, and a count of 200 on three rows sorts just those
  // three. With n = 2 the row c=9 stays last although its key is the largest, since it lies
  // outside the counted part. In the tie case b and d keep their order at 7, as do a, c and e at
  // 2.
  const Case cases[] = {
      {"n = 0", mixed, 0, {"a=3", "b=1", "c=2"}},
      {"n = 1", mixed, 1, {"a=3", "b=1", "c=2"}},
      {"negative n", mixed, -5, {"a=3", "b=1", "c=2"}},
      {"only the first n rows", {entry("a", 1), entry("b", 2), entry("c", 9)}, 2, {"b=2", "a=1", "c=9"}},
      {"already descending", {entry("a", 9), entry("b", 5), entry("c", 5), entry("d", -1)}, 4,
       {"a=9", "b=5", "c=5", "d=-1"}},
      {"ascending", {entry("a", -3), entry("b", 0), entry("c", 4), entry("d", 8)}, 4,
       {"d=8", "c=4", "b=0", "a=-3"}},
      {"all equal", {entry("a", 1), entry("b", 1), entry("c", 1), entry("d", 1)}, 4,
       {"a=1", "b=1", "c=1", "d=1"}},
      {"ties stay in table order", {entry("a", 2), entry("b", 7), entry("c", 2), entry("d", 7), entry("e", 2)}, 5,
       {"b=7", "d=7", "a=2", "c=2", "e=2"}},
      {"negative below zero", {entry("m", -1), entry("z", 0), entry("y", 0)}, 3, {"z=0", "y=0", "m=-1"}},
      {"64-bit keys", {entry("a", -4294967296LL), entry("b", 4000000000LL), entry("c", 2147483647)}, 3,
       {"b=4000000000", "c=2147483647", "a=-4294967296"}},
      {"n beyond the table", mixed, 200, {"a=3", "c=2", "b=1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(c.table, c.n), c.expected) << c.what;
}

// An unstable sort can look stable on a handful of rows, so the tie rule is also checked at the
// full table length.
TEST(SortDescending, KeepsRecordOrderOfAFullTableOfEqualKeys) {
  std::vector<RankEntry> table;
  std::vector<std::string> expected;
  for (int i = 1; i <= bulletin::player_count; ++i) {
    table.push_back(entry("p" + std::to_string(i), 1));
    expected.push_back("p" + std::to_string(i) + "=1");
  }
  EXPECT_EQ(sorted(table, bulletin::player_count), expected);
}

TEST(CategoryKey, TakesEachCategorysFigure) {
  PlayerStats p = player("Ann");
  p.experience = -7;
  // 200 is above 127, so a level treated as a signed byte would come out as -56.
  p.level = 200;
  p.crystals_a = 2000000000;
  p.crystals_b = 2000000000;
  p.max_hit_points = -1;
  p.kills = -32768;
  EXPECT_EQ(bulletin::category_key(p, 1), -7);
  EXPECT_EQ(bulletin::category_key(p, 2), 200);
  // The two crystal figures are added in 64 bits: 2000000000 + 2000000000 is 4000000000, which is
  // more than a signed 32-bit integer can hold.
  EXPECT_EQ(bulletin::category_key(p, 3), 4000000000LL);
  EXPECT_EQ(bulletin::category_key(p, 4), -1);
  EXPECT_EQ(bulletin::category_key(p, 5), -32768);
  // The same at the low end: twice -2147483648 gives -4294967296.
  p.crystals_a = -2147483647 - 1;
  p.crystals_b = -2147483647 - 1;
  EXPECT_EQ(bulletin::category_key(p, 3), -4294967296LL);
}

TEST(BuildRanking, FillsTheTopTenWithTheBestThenEmptySlotsInRecordOrder) {
  PlayerTable players{};
  // Every slot gets a name from its record number, so the order of the rows tied at 0 can be seen
  // in the result.
  for (int i = 0; i < bulletin::player_count; ++i) players[i] = player("s" + std::to_string(i + 1));
  players[40] = player("Cy");
  players[40].experience = 98;
  players[4] = player("Bob");
  players[4].experience = 407;
  // The best player sits far down the table, so a search that stopped early would miss it.
  players[150] = player("Ann");
  players[150].experience = 915;
  // Three scorers leave seven places for the zeros in record order. Bob took row 4, which was s5,
  // so the list goes from s4 to s6 and ends with s8.
  EXPECT_EQ(top_ten(players, 1), (std::vector<std::string>{"Ann=915", "Bob=407", "Cy=98", "s1=0", "s2=0", "s3=0",
                                                           "s4=0", "s6=0", "s7=0", "s8=0"}));
}

TEST(BuildRanking, TiesKeepRecordOrderInEveryCategory) {
  PlayerTable players{};
  PlayerStats late = player("Late");
  PlayerStats early = player("Early");
  for (PlayerStats* p : {&late, &early}) {
    p->experience = 500;
    p->level = 7;
    p->crystals_a = 10;
    p->crystals_b = 20;
    p->max_hit_points = 60;
    p->kills = 4;
  }
  // The rows decide a tie, not the order in which the two players were made: Early is in the lower
  // row and must come first.
  players[2] = early;  // record 3
  players[9] = late;   // record 10
  for (int c = 1; c <= bulletin::category_count; ++c) {
    const std::vector<std::string> top = top_ten(players, c);
    // Compares the name and the equals sign only, because the value differs by category; for
    // crystals it is 10 + 20 = 30.
    EXPECT_EQ(top[0].substr(0, 6), "Early=") << "category " << c;
    EXPECT_EQ(top[1].substr(0, 5), "Late=") << "category " << c;
  }
}

TEST(BuildRanking, RanksEachCategoryByItsOwnSignedOrUnsignedKey) {
  struct Case {
    const char* what;
    int category;
    PlayerStats (*make)(int which);
    std::vector<std::string> first_three;
  };
  // In each pair the player who should lose is put in row 0, so keeping table order would give the
  // wrong answer. The third place shows an empty slot with value 0.
  const Case cases[] = {
      {"level counts unsigned", 2,
       [](int which) {
         PlayerStats p = player(which == 0 ? "Hundred" : "TwoHundred");
         // As a signed byte 200 would be -56 and fall below 100.
         p.level = which == 0 ? 100 : 200;
         return p;
       },
       {"TwoHundred=200", "Hundred=100", "=0"}},
      {"crystal sum above 32 bits ranks first", 3,
       [](int which) {
         PlayerStats p = player(which == 0 ? "Small" : "Rich");
         // Cut to 32 bits, 4000000000 would turn into -294967296 and rank below Small's 1 + 2 = 3.
         p.crystals_a = which == 0 ? 1 : 2000000000;
         p.crystals_b = which == 0 ? 2 : 2000000000;
         return p;
       },
       {"Rich=4000000000", "Small=3", "=0"}},
      {"hit points FF FF rank below empty slots", 4,
       [](int which) {
         PlayerStats p = player(which == 0 ? "Weak" : "Strong");
         // The bytes FF FF are -1 when read as signed and so fall below the zeros; as an unsigned
         // 65535 they would beat 30.
         p.max_hit_points = which == 0 ? -1 : 30;
         return p;
       },
       {"Strong=30", "=0", "=0"}},
      {"negative kills rank below empty slots", 5,
       [](int which) {
         PlayerStats p = player(which == 0 ? "Minus" : "Plus");
         // Minus ends up behind the empty slots, which is why second place has no name.
         p.kills = which == 0 ? -1 : 1;
         return p;
       },
       {"Plus=1", "=0", "=0"}},
  };
  for (const Case& c : cases) {
    PlayerTable players{};
    players[0] = c.make(0);
    players[1] = c.make(1);
    const std::vector<std::string> top = top_ten(players, c.category);
    EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 3), c.first_three) << c.what;
  }
}

TEST(BuildRanking, PutsANegativeKeyLastOfAllRows) {
  PlayerTable players{};
  players[0] = player("Minus");
  players[0].kills = -1;
  bulletin::RankingTable ranking;
  bulletin::TopTen top;
  bulletin::build_ranking(players, 5, ranking, top);
  // Reads the full ranking, since the last row lies beyond what the top ten can show.
  EXPECT_EQ(bulletin::text_of(ranking[bulletin::player_count - 1].name), "Minus");
  EXPECT_EQ(ranking[bulletin::player_count - 1].key, -1);
  EXPECT_EQ(ranking[0].key, 0);
}

TEST(BuildRanking, RefillsTheRankingForEachCategory) {
  PlayerTable players{};
  players[0] = player("Strong");
  players[0].max_hit_points = 90;
  players[1] = player("Wise");
  players[1].experience = 80;
  EXPECT_EQ(top_ten(players, 1)[0], "Wise=80");
  EXPECT_EQ(top_ten(players, 4)[0], "Strong=90");
  bulletin::RankingTable ranking;
  bulletin::TopTen top;
  // Both outputs are used again for a second category, so anything left from the hit point ranking
  // would show up in the experience ranking.
  bulletin::build_ranking(players, 4, ranking, top);
  bulletin::build_ranking(players, 1, ranking, top);
  EXPECT_EQ(bulletin::text_of(top.names[0]), "Wise");
  // With no experience Strong ties with the empty slots at 0 and comes second because it is in row
  // 0. Its value must be 0, not the 90 from the run before.
  EXPECT_EQ(bulletin::text_of(top.names[1]), "Strong");
  EXPECT_EQ(top.values[1], 0);
}

}  // namespace

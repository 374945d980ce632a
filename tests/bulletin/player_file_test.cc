#include "bulletin/player_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player_records.h"

namespace {

using bulletin::PlayerStats;
using bulletin_test::TestPlayer;

PlayerStats decoded(const TestPlayer& player, unsigned char fill = 0) {
  const bulletin_test::RecordBytes bytes = bulletin_test::record_of(player, fill);
  return bulletin::decode_player(std::span<const unsigned char, bulletin::record_size>(bytes));
}

std::string name_of(const PlayerStats& p) { return std::string(bulletin::text_of(p.name)); }

TEST(DecodePlayer, TakesEachFigureFromItsOffsetLittleEndian) {
  TestPlayer p;
  p.name = "Ann";
  p.experience = 0x01020304;
  p.level = 0x7F;
  p.crystals_a = 0x11223344;
  p.crystals_b = -0x0A0B0C0D;
  p.max_hit_points = 0x1234;
  p.kills = -2;
  const PlayerStats s = decoded(p);
  EXPECT_EQ(name_of(s), "Ann");
  EXPECT_EQ(s.experience, 0x01020304);
  EXPECT_EQ(s.level, 0x7F);
  EXPECT_EQ(s.crystals_a, 0x11223344);
  EXPECT_EQ(s.crystals_b, -0x0A0B0C0D);
  EXPECT_EQ(s.max_hit_points, 0x1234);
  EXPECT_EQ(s.kills, -2);
}

TEST(DecodePlayer, ReadsRawBytesAtTheGameOffsets) {
  struct Case {
    std::size_t offset;
    std::vector<unsigned char> bytes;
    std::int64_t (*field)(const PlayerStats&);
    std::int64_t expected;
  };
  const auto experience = [](const PlayerStats& s) -> std::int64_t { return s.experience; };
  const auto level = [](const PlayerStats& s) -> std::int64_t { return s.level; };
  const auto crystals_a = [](const PlayerStats& s) -> std::int64_t { return s.crystals_a; };
  const auto crystals_b = [](const PlayerStats& s) -> std::int64_t { return s.crystals_b; };
  const auto max_hit_points = [](const PlayerStats& s) -> std::int64_t { return s.max_hit_points; };
  const auto kills = [](const PlayerStats& s) -> std::int64_t { return s.kills; };
  const Case cases[] = {
      {83, {0x01}, experience, 1},
      {83, {0x00, 0x00, 0x00, 0x80}, experience, -2147483648LL},
      {83, {0xFF, 0xFF, 0xFF, 0x7F}, experience, 2147483647},
      {134, {0xFF}, level, 255},
      {134, {200}, level, 200},
      {79, {0x00, 0x94, 0x35, 0x77}, crystals_a, 2000000000},
      {120, {0x78, 0x56, 0x34, 0x12}, crystals_b, 0x12345678},
      {107, {0xFF, 0xFF}, max_hit_points, -1},
      {107, {0x00, 0x80}, max_hit_points, -32768},
      {88, {0xFF, 0xFF}, kills, -1},
      {88, {0x01, 0x02}, kills, 0x0201},
  };
  for (const Case& c : cases) {
    bulletin_test::RecordBytes r{};
    for (std::size_t i = 0; i < c.bytes.size(); ++i) r[c.offset + i] = c.bytes[i];
    const PlayerStats s = bulletin::decode_player(std::span<const unsigned char, bulletin::record_size>(r));
    EXPECT_EQ(c.field(s), c.expected) << "bytes at offset " << c.offset;
  }
}

TEST(DecodePlayer, ReadsAllOnesAsMinusOneAndLevelAsUnsigned) {
  TestPlayer p;
  p.experience = -1;
  p.level = 0xFF;
  p.max_hit_points = -1;
  p.kills = -1;
  bulletin_test::RecordBytes bytes = bulletin_test::record_of(p);
  // The builder must have laid down the bytes the game writes.
  ASSERT_EQ(bytes[88], 0xFF);
  ASSERT_EQ(bytes[89], 0xFF);
  ASSERT_EQ(bytes[134], 0xFF);
  const PlayerStats s = bulletin::decode_player(std::span<const unsigned char, bulletin::record_size>(bytes));
  EXPECT_EQ(s.kills, -1);
  EXPECT_EQ(s.max_hit_points, -1);
  EXPECT_EQ(s.experience, -1);
  EXPECT_EQ(s.level, 255);
}

TEST(DecodePlayer, KeepsTheStoredNameLengthUpToTwentyCharacters) {
  struct Case {
    std::string stored;
    int name_length;
    std::string expected;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"J", 1, "J"},
      {"Grimwald the Patient", 20, "Grimwald the Patient"},
      {"Grimwald the Patient Ox", 23, "Grimwald the Patient"},
      {"Abcdefghijklmnopqrstuvwxy", 25, "Abcdefghijklmnopqrst"},
      // Bytes beyond the name length never enter the name.
      {"Bobby", 3, "Bob"},
      {"Zed", 0, ""},
  };
  for (const Case& c : cases) {
    TestPlayer p;
    p.name = c.stored;
    p.name_length = c.name_length;
    EXPECT_EQ(name_of(decoded(p, 'X')), c.expected) << "name length " << c.name_length;
  }
}

TEST(DecodePlayer, IgnoresEveryByteOutsideTheFields) {
  TestPlayer p;
  p.name = "Cy";
  p.experience = 98;
  p.level = 3;
  p.crystals_a = 5;
  p.crystals_b = 6;
  p.max_hit_points = 40;
  p.kills = 2;
  const PlayerStats zeros = decoded(p, 0x00);
  const PlayerStats ones = decoded(p, 0xFF);
  EXPECT_EQ(name_of(zeros), name_of(ones));
  EXPECT_EQ(zeros.experience, ones.experience);
  EXPECT_EQ(zeros.level, ones.level);
  EXPECT_EQ(zeros.crystals_a, ones.crystals_a);
  EXPECT_EQ(zeros.crystals_b, ones.crystals_b);
  EXPECT_EQ(zeros.max_hit_points, ones.max_hit_points);
  EXPECT_EQ(zeros.kills, ones.kills);
  EXPECT_EQ(ones.experience, 98);
  EXPECT_EQ(ones.kills, 2);
}

}  // namespace

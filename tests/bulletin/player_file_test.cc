/*
 * Checks how the bytes of one player record become a name and figures, and how a whole USERFILE.VZ
 * becomes a table. The decoding tests build a record in memory, pass it to decode_player and
 * compare the result field by field. The reading tests write a file into a temporary folder and
 * call read_players through the fixture's end_status, which tells a normal return from a run ended
 * with an error status. Their file names are relative, so they depend on that folder being the
 * current one.
 */
#include "bulletin/player_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/player_records.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/test_files.h"

namespace {

using bulletin::PlayerStats;
using TestPlayer = player_records::Player;

// The fill goes to record_of as the background for the record, so decoding one player over two
// different fills shows whether a stray byte leaks into a field.
PlayerStats decoded(const TestPlayer& player, unsigned char fill = 0) {
  const player_records::RecordBytes bytes = player_records::record_of(player, fill);
  return bulletin::decode_player(std::span<const unsigned char, bulletin::record_size>(bytes));
}

std::string name_of(const PlayerStats& p) { return std::string(bulletin::text_of(p.name)); }

// The wider values have bytes that all differ, so a swapped order or a shifted offset changes the
// result: 0x01020304 read the wrong way round would be 0x04030201.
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

// Sets the bytes by hand in a zeroed record instead of through record_of, so a wrong offset shared
// by the builder and the decoder can't cancel out. Low bytes come first: 00 94 35 77 is
// 0x77359400, which is 2000000000, and 00 80 in a two-byte field is -32768.
TEST(DecodePlayer, ReadsRawBytesAtTheGameOffsets) {
  struct Case {
    std::size_t offset;
    std::vector<unsigned char> bytes;
    // Widening each figure to 64 bits lets one table hold signed and unsigned fields, so 255 for a
    // level and -1 for kills stay distinct.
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
    player_records::RecordBytes r{};
    for (std::size_t i = 0; i < c.bytes.size(); ++i) r[c.offset + i] = c.bytes[i];
    const PlayerStats s = bulletin::decode_player(std::span<const unsigned char, bulletin::record_size>(r));
    EXPECT_EQ(c.field(s), c.expected) << "bytes at offset " << c.offset;
  }
}

// Bytes of all ones read the same in either order, so only the signedness is tested here: FF FF is
// -1 as kills, while FF is 255 as a level.
TEST(DecodePlayer, ReadsAllOnesAsMinusOneAndLevelAsUnsigned) {
  TestPlayer p;
  p.experience = -1;
  p.level = 0xFF;
  p.max_hit_points = -1;
  p.kills = -1;
  player_records::RecordBytes bytes = player_records::record_of(p);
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

// The stored length decides where the name ends, but is capped at 20: a length of 23 gives the
// first 20 characters, 3 cuts "Bobby" to "Bob", and 0 gives an empty name whatever text follows.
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
  // Equal results alone could both be wrong, so two figures are also held to the values put in.
  EXPECT_EQ(ones.experience, 98);
  EXPECT_EQ(ones.kills, 2);
}

}  // namespace

namespace {

// read_players in this process, in a temporary folder, with the console
// on the fake terminal.
class ReadPlayers : public ::testing::Test {
 protected:
  // The status the program would end with, or -1 when read_players returns.
  // Each call is a run of its own, on a fresh console.
  int end_status(bulletin::PlayerTable& players, bool& opened) {
    fake_terminal::set({});
    // Set only after read_players comes back. The status alone would not do, since console::run
    // gives one for a normal return too.
    bool returned = false;
    const int status = console::run([&] {
      const std::optional<bulletin::PlayerTable> read = bulletin::read_players();
      opened = read.has_value();
      // Copied only when there is a table, so a caller's rows stay as they were when the file
      // can't be opened.
      if (read) players = *read;
      returned = true;
    });
    return returned ? -1 : status;
  }
  test_support::CurrentTempFolder folder;
};

// Rows count from 0 and records from 1, so record 100 lands in table[99] and record 199 in
// table[198]. Records 0 and 200 are present in the file but must reach no row.
TEST_F(ReadPlayers, FillsRowIFromRecordIForRecords1To199) {
  const std::vector<TestPlayer> players = {
      {.record = 0, .name = "Zero", .experience = 5},
      {.record = 1, .name = "First", .experience = 11},
      {.record = 100, .name = "Middle", .level = 100},
      {.record = 199, .name = "Last", .kills = -3},
      {.record = 200, .name = "Beyond", .experience = 7},
  };
  test_support::write_file("USERFILE.VZ", player_records::player_file_bytes(players, 201));
  bulletin::PlayerTable table{};
  bool opened = false;
  ASSERT_EQ(end_status(table, opened), -1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(name_of(table[0]), "First");
  EXPECT_EQ(table[0].experience, 11);
  EXPECT_EQ(name_of(table[99]), "Middle");
  EXPECT_EQ(table[99].level, 100);
  EXPECT_EQ(name_of(table[198]), "Last");
  EXPECT_EQ(table[198].kills, -3);
  for (const PlayerStats& row : table) {
    EXPECT_NE(name_of(row), "Zero");
    EXPECT_NE(name_of(row), "Beyond");
  }
}

TEST_F(ReadPlayers, EndsWithError100ForAFileCutAnywhereBeforeRecord200) {
  std::vector<TestPlayer> players;
  for (int r = 0; r < 200; ++r) players.push_back({.record = r, .name = "P" + std::to_string(r), .experience = r});
  const std::string full = player_records::player_file_bytes(players, 200);
  // Every record boundary, the byte before it and a cut inside each record.
  std::vector<std::size_t> sizes;
  // Boundary 0 adds sizes 0 and 47, each inner boundary adds three sizes, and the last adds only
  // the one a byte short of the full file, which must not count as cut.
  for (std::size_t boundary = 0; boundary <= full.size(); boundary += player_records::record_bytes) {
    if (boundary > 0) sizes.push_back(boundary - 1);
    if (boundary < full.size()) sizes.push_back(boundary);
    if (boundary < full.size()) sizes.push_back(boundary + 47);
  }
  for (const std::size_t size : sizes) {
    test_support::write_file("USERFILE.VZ", full.substr(0, size));
    bulletin::PlayerTable table{};
    bool opened = false;
    EXPECT_EQ(end_status(table, opened), 100) << size << " bytes";
  }
  // The uncut file must read normally, which shows that the cuts alone caused the error status
  // above.
  test_support::write_file("USERFILE.VZ", full);
  bulletin::PlayerTable table{};
  bool opened = false;
  EXPECT_EQ(end_status(table, opened), -1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(table[198].experience, 199);
}

// A file that can't be opened is no error: read_players returns without a table. An empty file
// differs, as it opens and then ends with status 100.
TEST_F(ReadPlayers, GivesFalseAndLeavesTheTableWhenTheFileCannotBeOpened) {
  struct Case {
    const char* what;
    void (*make)();
  };
  const Case cases[] = {
      {"no file", [] {}},
      {"a folder of that name", [] { std::filesystem::create_directory("USERFILE.VZ"); }},
      {"only a name that differs by more than case", [] { test_support::write_file("USERFILE.VZZ", "x"); }},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so the directory made by one must go before the next.
    std::filesystem::remove_all("USERFILE.VZ");
    c.make();
    bulletin::PlayerTable table{};
    table[0].name = bulletin::short_string<bulletin::name_max>("Kept");
    table[0].experience = 42;
    // Starts as true so that the false expected below has to come from the call.
    bool opened = true;
    EXPECT_EQ(end_status(table, opened), -1) << c.what;
    EXPECT_FALSE(opened) << c.what;
    EXPECT_EQ(name_of(table[0]), "Kept") << c.what;
    EXPECT_EQ(table[0].experience, 42) << c.what;
  }
}

TEST_F(ReadPlayers, FindsALowerCasePlayerFile) {
  // Writes 200 records although only record 1 matters, because a shorter file would end the run
  // with status 100.
  test_support::write_file("userfile.vz", player_records::player_file_bytes({{.record = 1, .name = "Low"}}, 200));
  bulletin::PlayerTable table{};
  bool opened = false;
  ASSERT_EQ(end_status(table, opened), -1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(name_of(table[0]), "Low");
}

}  // namespace

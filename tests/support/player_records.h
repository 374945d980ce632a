// Builds player files for the tests: players in, file bytes out. Fields are
// laid out little-endian at the game's record offsets, spelt out here on
// their own, independently of the bulletin program's layout, so that a
// wrong offset there shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace player_records {

constexpr std::size_t record_bytes = 176;

struct Player {
  int record = 1;  // record number in the file
  std::string name{};
  int name_length = -1;  // the stored name length; -1 for the name's own
  std::int32_t experience = 0;
  std::uint8_t level = 0;
  std::int32_t crystals_a = 0;
  std::int32_t crystals_b = 0;
  std::int16_t max_hit_points = 0;
  std::int16_t kills = 0;
};

using RecordBytes = std::array<unsigned char, record_bytes>;

// One record holding the player; every byte the player does not set is fill.
RecordBytes record_of(const Player& player, unsigned char fill = 0);

// A file of record_count records: each player at its record number, every
// other record all zero.
std::string player_file_bytes(const std::vector<Player>& players, int record_count = 200);

}  // namespace player_records

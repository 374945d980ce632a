// The player file USERFILE.VZ: 176-byte records written by the game, of which
// records 1 to 199 fill the player table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bulletin/short_string.h"

namespace bulletin {

constexpr std::size_t record_size = 176;
constexpr int player_count = 199;  // player slots, records 1 to 199
constexpr std::size_t name_max = 20;

// Byte offsets of the fields within a record; figures are little-endian.
namespace field_at {
constexpr std::size_t name_length = 47;  // one byte, then the name's bytes
constexpr std::size_t name = 48;
constexpr std::size_t name_end = 79;     // the name's bytes end before this
constexpr std::size_t crystals_a = 79;   // 32 bits
constexpr std::size_t experience = 83;   // 32 bits
constexpr std::size_t kills = 88;        // 16 bits
constexpr std::size_t max_hit_points = 107;  // 16 bits
constexpr std::size_t crystals_b = 120;  // 32 bits
constexpr std::size_t level = 134;       // one byte
}  // namespace field_at

using PlayerName = ShortString<name_max>;

// What the bulletin needs of one player; figures as the record holds them.
struct PlayerStats {
  PlayerName name;
  std::int32_t experience = 0;
  std::uint8_t level = 0;
  std::int32_t crystals_a = 0;
  std::int32_t crystals_b = 0;
  std::int16_t max_hit_points = 0;
  std::int16_t kills = 0;
};

// Row i - 1 holds what record i of the player file gave (i = 1 to 199).
using PlayerTable = std::array<PlayerStats, player_count>;

// Decodes the fields of one record (little-endian, byte by byte); the name is
// cut to its first 20 characters.
PlayerStats decode_player(std::span<const unsigned char, record_size> record);

// The table of records 1 to 199 of USERFILE.VZ. None when the file cannot
// be opened for reading; a record that cannot be read whole ends the program
// with run-time error 100.
std::optional<PlayerTable> read_players();

}  // namespace bulletin

#include "bulletin/player_file.h"

#include <string_view>

#include "console/console.h"
#include "game_files/game_file.h"

namespace bulletin {
namespace {

// Byte offsets of the fields within a record.
constexpr std::size_t name_length_offset = 47;
constexpr std::size_t name_offset = 48;
constexpr std::size_t crystals_a_offset = 79;
constexpr std::size_t experience_offset = 83;
constexpr std::size_t kills_offset = 88;
constexpr std::size_t max_hit_points_offset = 107;
constexpr std::size_t crystals_b_offset = 120;
constexpr std::size_t level_offset = 134;

using Record = std::span<const unsigned char, record_size>;

std::int16_t read_int16(Record r, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8)));
}

std::int32_t read_int32(Record r, std::size_t at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(r[at]) |
                             static_cast<std::uint32_t>(r[at + 1]) << 8 |
                             static_cast<std::uint32_t>(r[at + 2]) << 16 |
                             static_cast<std::uint32_t>(r[at + 3]) << 24;
  return static_cast<std::int32_t>(bits);
}

PlayerName read_name(Record r) {
  const std::size_t length = std::min<std::size_t>(r[name_length_offset], name_max);
  const auto* first = reinterpret_cast<const char*>(r.data() + name_offset);
  return short_string<name_max>(std::string_view(first, length));
}

}  // namespace

PlayerStats decode_player(Record record) {
  PlayerStats p;
  p.name = read_name(record);
  p.experience = read_int32(record, experience_offset);
  p.level = record[level_offset];
  p.crystals_a = read_int32(record, crystals_a_offset);
  p.crystals_b = read_int32(record, crystals_b_offset);
  p.max_hit_points = read_int16(record, max_hit_points_offset);
  p.kills = read_int16(record, kills_offset);
  return p;
}

bool read_players(PlayerTable& players) {
  game_files::InputFile file;
  if (file.open(game_files::find_game_file("USERFILE.VZ")) != 0) return false;
  unsigned char buffer[record_size];
  for (int i = 1; i <= player_count; ++i) {
    const std::uint64_t offset = static_cast<std::uint64_t>(i) * record_size;
    if (const int e = file.read_at(offset, buffer, record_size)) console::run_time_error(e);
    players[i - 1] = decode_player(Record(buffer));
  }
  if (const int e = file.close()) console::run_time_error(e);
  return true;
}

}  // namespace bulletin

// Writes a sample player file for trying the bulletin program: 200 records
// of 176 bytes, a handful of players among empty slots, with ties and a name
// longer than the bulletin shows. The fields are laid out as the bulletin
// program reads them (bulletin/player_file.h).
//
//   make_userfile [PATH]    (PATH defaults to USERFILE.VZ)
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/player_file.h"

namespace {

using bulletin::record_size;
namespace field_at = bulletin::field_at;

struct Player {
  int record;  // record number in the file
  std::string_view name;
  std::int32_t experience;
  std::uint8_t level;
  std::int32_t crystals_a;
  std::int32_t crystals_b;
  std::int16_t max_hit_points;
  std::int16_t kills;
};

// Record 0 belongs to the game and stays empty, as do the slots not listed.
const std::vector<Player> players = {
    {1, "Thorgrim Ashfall", 152300, 14, 820, 1150, 212, 341},
    {2, "Mira Stillwater", 98750, 11, 2400, 0, 180, 199},
    {3, "Old Keg", 98750, 11, 40, 40, 95, 12},  // ties Mira in experience and level
    {5, "Sable of the Nine Deep Wells", 250000, 17, 5000, 7000, 260, 530},  // cut to 20 characters
    {6, "Pip", 1200, 2, 15, 0, 30, 3},
    {9, "Vex", 45000, 9, 300, 300, 140, 88},
    {12, "Quillon Brask", 7300, 4, 60, 25, 95, 12},  // ties Old Keg in hit points and kills
    {40, "Ysolde", 64000, 10, 1900, 500, 170, 140},
};

constexpr int record_count = 200;

void put_le(std::string& file, std::size_t at, std::uint32_t value, int width) {
  for (int b = 0; b < width; ++b) file[at + static_cast<std::size_t>(b)] = static_cast<char>(value >> (8 * b));
}

void put_player(std::string& file, const Player& p) {
  const std::size_t start = static_cast<std::size_t>(p.record) * record_size;
  file[start + field_at::name_length] = static_cast<char>(p.name.size());
  file.replace(start + field_at::name, p.name.size(), p.name);
  put_le(file, start + field_at::crystals_a, static_cast<std::uint32_t>(p.crystals_a), 4);
  put_le(file, start + field_at::experience, static_cast<std::uint32_t>(p.experience), 4);
  put_le(file, start + field_at::kills, static_cast<std::uint16_t>(p.kills), 2);
  put_le(file, start + field_at::max_hit_points, static_cast<std::uint16_t>(p.max_hit_points), 2);
  put_le(file, start + field_at::crystals_b, static_cast<std::uint32_t>(p.crystals_b), 4);
  file[start + field_at::level] = static_cast<char>(p.level);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "USERFILE.VZ";
  std::string bytes(record_count * record_size, '\0');
  for (const Player& p : players) {
    if (p.name.size() > field_at::name_end - field_at::name) {
      std::fprintf(stderr, "make_userfile: the name %.*s does not fit a record\n", static_cast<int>(p.name.size()),
                   p.name.data());
      return 1;
    }
    put_player(bytes, p);
  }
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(path);
    return 1;
  }
  return 0;
}

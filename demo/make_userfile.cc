// Writes a sample player file for trying the bulletin program: 200 records
// of 176 bytes, a handful of players among empty slots, with ties and a name
// longer than the bulletin shows.
//
//   make_userfile [PATH]    (PATH defaults to USERFILE.VZ)
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::size_t record_size = 176;
constexpr std::size_t record_count = 200;

struct DemoPlayer {
  std::size_t record;
  std::string_view name;
  std::int32_t experience;
  std::uint8_t level;
  std::int32_t crystals_a;
  std::int32_t crystals_b;
  std::int16_t max_hit_points;
  std::int16_t kills;
};

// Record 0 belongs to the game and stays empty, as do the slots not listed.
constexpr DemoPlayer players[] = {
    {1, "Thorgrim Ashfall", 152300, 14, 820, 1150, 212, 341},
    {2, "Mira Stillwater", 98750, 11, 2400, 0, 180, 199},
    {3, "Old Keg", 98750, 11, 40, 40, 95, 12},  // ties Mira in experience and level
    {5, "Sable of the Nine Deep Wells", 250000, 17, 5000, 7000, 260, 530},  // cut to 20 characters
    {6, "Pip", 1200, 2, 15, 0, 30, 3},
    {9, "Vex", 45000, 9, 300, 300, 140, 88},
    {12, "Quillon Brask", 7300, 4, 60, 25, 95, 12},  // ties Old Keg in hit points and kills
    {40, "Ysolde", 64000, 10, 1900, 500, 170, 140},
};

using Record = std::array<unsigned char, record_size>;

void put_le(Record& r, std::size_t at, std::uint32_t value, int width) {
  for (int b = 0; b < width; ++b) r[at + static_cast<std::size_t>(b)] = static_cast<unsigned char>(value >> (8 * b));
}

Record record_of(const DemoPlayer& p) {
  Record r{};
  r[47] = static_cast<unsigned char>(p.name.size());
  for (std::size_t i = 0; i < p.name.size(); ++i) r[48 + i] = static_cast<unsigned char>(p.name[i]);
  put_le(r, 79, static_cast<std::uint32_t>(p.crystals_a), 4);
  put_le(r, 83, static_cast<std::uint32_t>(p.experience), 4);
  put_le(r, 88, static_cast<std::uint16_t>(p.kills), 2);
  put_le(r, 107, static_cast<std::uint16_t>(p.max_hit_points), 2);
  put_le(r, 120, static_cast<std::uint32_t>(p.crystals_b), 4);
  r[134] = p.level;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "USERFILE.VZ";
  static std::array<Record, record_count> file{};
  for (const DemoPlayer& p : players) file[p.record] = record_of(p);
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  const bool written = std::fwrite(file.data(), record_size, record_count, out) == record_count;
  if (std::fclose(out) != 0 || !written) {
    std::perror(path);
    return 1;
  }
  return 0;
}

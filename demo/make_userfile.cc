// Writes a sample player file for trying the bulletin program: 200 records
// of 176 bytes, a handful of players among empty slots, with ties and a name
// longer than the bulletin shows.
//
//   make_userfile [PATH]    (PATH defaults to USERFILE.VZ)
#include <cstdio>
#include <vector>

#include "demo/player_records.h"

namespace {

using player_records::Player;

// Record 0 belongs to the game and stays empty, as do the slots not listed.
const std::vector<Player> players = {
    {1, "Thorgrim Ashfall", -1, 152300, 14, 820, 1150, 212, 341},
    {2, "Mira Stillwater", -1, 98750, 11, 2400, 0, 180, 199},
    {3, "Old Keg", -1, 98750, 11, 40, 40, 95, 12},  // ties Mira in experience and level
    {5, "Sable of the Nine Deep Wells", -1, 250000, 17, 5000, 7000, 260, 530},  // cut to 20 characters
    {6, "Pip", -1, 1200, 2, 15, 0, 30, 3},
    {9, "Vex", -1, 45000, 9, 300, 300, 140, 88},
    {12, "Quillon Brask", -1, 7300, 4, 60, 25, 95, 12},  // ties Old Keg in hit points and kills
    {40, "Ysolde", -1, 64000, 10, 1900, 500, 170, 140},
};

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "USERFILE.VZ";
  const std::string bytes = player_records::player_file_bytes(players, 200);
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

#include "bulletin/run_bulletin.h"

#include <optional>
#include <string>
#include <string_view>

#include "bulletin/player_file.h"
#include "bulletin/ranking.h"
#include "console/console.h"
#include "game_files/game_file_names.h"

namespace bulletin {

using game_files::bulletin_file_name;
using game_files::player_file_name;

Bulletins bulletins_of(int argc, const char* const* argv) {
  const bool colour = argc > 1 && argv[1] != nullptr && std::string_view(argv[1]) == "--ansi";
  return colour ? Bulletins::plain_and_colour : Bulletins::plain;
}

void run_bulletin(Bulletins bulletins) {
  console::clear_screen();
  console::write_line(std::string("Reading ") + player_file_name);
  const std::optional<PlayerTable> players = read_players();
  if (!players) {
    console::write_line(std::string("Can't find ") + player_file_name + "!");
    return;
  }
  console::write_line(std::string("Creating ") + bulletin_file_name);
  const Rankings rankings = rank_players(*players);
  const BulletinLines lines = bulletin_lines(rankings);
  write_bulletin(lines, bulletins);
}

}  // namespace bulletin

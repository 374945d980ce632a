/*
 * Runs the bulletin as a chain in which each stage's result is the next one's input: player table,
 * rankings, lines, texts, files. The same flags go to the text stage and the writing stage, so
 * both work from one choice of files.
 */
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

Bulletins bulletins_of(std::uint32_t chosen) {
  // Bit 0 stands for "ansi", bit 1 for "html", so 3 asks for both; higher bits are ignored.
  return {.for_terminals = (chosen & 1u) != 0, .web_page = (chosen & 2u) != 0};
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
  const BulletinTexts texts = bulletin_texts(lines, bulletins);
  write_bulletin(texts, bulletins);
}

}  // namespace bulletin

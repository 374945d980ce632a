// Ranking the player table in one of five categories and keeping the ten
// best as the top ten.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "bulletin/player_file.h"

namespace bulletin {

constexpr int category_count = 5;  // categories 1 to 5
constexpr int top_count = 10;

// One row of the ranking table: a player's name and key in the category.
struct RankEntry {
  PlayerName name;
  std::int64_t key = 0;
};

// Row i - 1 is ranked place i once sorted.
using RankingTable = std::array<RankEntry, player_count>;

// Places 1 to 10 of a ranking: names[r - 1] and values[r - 1] are place r.
struct TopTen {
  PlayerName names[top_count];
  std::int64_t values[top_count] = {};
};

// The title under which category 1 to 5 is printed.
std::string_view category_title(int category);

// The figure a player is ranked by in category 1 to 5. The crystal counts
// are added in 64 bits, so their sum never wraps.
std::int64_t category_key(const PlayerStats& player, int category);

// Stable binary insertion sort of the first n rows, largest key first; rows
// with equal keys keep their order. n below 2 leaves the table unchanged, n
// beyond its size sorts the whole table.
void sort_descending(std::span<RankEntry> table, std::int16_t n);

// Fills the ranking table from the players in record order, sorts it for the
// category and copies its first ten rows into the top ten.
void build_ranking(const PlayerTable& players, int category, RankingTable& ranking, TopTen& top);

// The top ten of each category: rankings[category - 1].
using Rankings = std::array<TopTen, category_count>;

// The players ranked in every category 1 to 5.
Rankings rank_players(const PlayerTable& players);

}  // namespace bulletin

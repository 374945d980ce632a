/*
 * Ranks the players once for each category and keeps the leading rows. Each pass fills a work
 * table with names and keys in player order, sorts it by falling key and copies its top. The sort
 * is stable, so players with equal figures stay in the order of their records.
 */
#include "bulletin/ranking.h"

#include <algorithm>
#include <cstddef>

namespace bulletin {
namespace {

// A category: the title it is printed under and the figure it ranks by.
struct Category {
  std::string_view title;
  std::int64_t (*key)(const PlayerStats&);
};

// A category's number is its position here plus one, and the same number picks its title, key and
// ranking, so reordering rows moves all three. The crystals are widened before they are added,
// since two 32-bit figures can sum past the 32-bit range.
constexpr Category categories[category_count] = {
    {"Experience Points", [](const PlayerStats& p) -> std::int64_t { return p.experience; }},
    {"Level", [](const PlayerStats& p) -> std::int64_t { return p.level; }},
    {"Total Water Crystals",
     [](const PlayerStats& p) { return static_cast<std::int64_t>(p.crystals_a) + p.crystals_b; }},
    {"Maximum Hit Points", [](const PlayerStats& p) -> std::int64_t { return p.max_hit_points; }},
    {"Total Kills", [](const PlayerStats& p) -> std::int64_t { return p.kills; }},
};

// Where the row set aside belongs among the sorted rows [0, end): after every
// row whose key is greater or equal, which keeps the sort stable.
std::ptrdiff_t insertion_place(std::span<const RankEntry> table, std::ptrdiff_t end, std::int64_t key) {
  // Among keys 9, 7, 7, 4 a new 7 looks at index 1 (not less, lo = 2), index 2 (lo = 3) and index
  // 3 (less, hi = 2), and gets place 3, behind its equals.
  std::ptrdiff_t lo = 0;
  std::ptrdiff_t hi = end - 1;
  while (lo <= hi) {
    const std::ptrdiff_t mid = (lo + hi) / 2;
    if (table[static_cast<std::size_t>(mid)].key < key) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace

// The category must be 1 to category_count; nothing checks it here or in category_key.
std::string_view category_title(int category) { return categories[category - 1].title; }

std::int64_t category_key(const PlayerStats& player, int category) { return categories[category - 1].key(player); }

void sort_descending(std::span<RankEntry> table, std::int16_t n) {
  // An n above the table's size is cut to it, and with n of 1 or less nothing moves.
  const std::ptrdiff_t count = std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(table.size()));
  for (std::ptrdiff_t i = 1; i < count; ++i) {
    const RankEntry held = table[static_cast<std::size_t>(i)];
    const std::ptrdiff_t place = insertion_place(table, i, held.key);
    // Runs from the back so that each row is copied before it is overwritten. k is signed because
    // it reaches -1 when place is 0.
    for (std::ptrdiff_t k = i - 1; k >= place; --k) {
      table[static_cast<std::size_t>(k + 1)] = table[static_cast<std::size_t>(k)];
    }
    table[static_cast<std::size_t>(place)] = held;
  }
}

void build_ranking(const PlayerTable& players, int category, RankingTable& ranking, TopTen& top) {
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    ranking[i] = {players[i].name, category_key(players[i], category)};
  }
  sort_descending(ranking, player_count);
  for (std::size_t r = 0; r < top_count; ++r) {
    top.names[r] = ranking[r].name;
    top.values[r] = ranking[r].key;
  }
}

Rankings rank_players(const PlayerTable& players) {
  Rankings rankings;
  // One work table serves all the categories, since build_ranking overwrites every row before
  // sorting.
  RankingTable ranking;
  for (int category = 1; category <= category_count; ++category)
    build_ranking(players, category, ranking, rankings[static_cast<std::size_t>(category - 1)]);
  return rankings;
}

}  // namespace bulletin

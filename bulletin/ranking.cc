#include "bulletin/ranking.h"

#include <algorithm>
#include <cstddef>

namespace bulletin {
namespace {

constexpr std::string_view titles[category_count] = {
    "Experience Points", "Level", "Total Water Crystals", "Maximum Hit Points", "Total Kills",
};

// Where the row set aside belongs among the sorted rows [0, end): after every
// row whose key is greater or equal, which keeps the sort stable.
std::ptrdiff_t insertion_place(std::span<const RankEntry> table, std::ptrdiff_t end, std::int64_t key) {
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

std::string_view category_title(int category) { return titles[category - 1]; }

std::int64_t category_key(const PlayerStats& player, int category) {
  switch (category) {
    case 1: return player.experience;
    case 2: return player.level;
    case 3: return static_cast<std::int64_t>(player.crystals_a) + player.crystals_b;
    case 4: return player.max_hit_points;
    case 5: return player.kills;
  }
  return 0;
}

void sort_descending(std::span<RankEntry> table, std::int16_t n) {
  const std::ptrdiff_t count = std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(table.size()));
  for (std::ptrdiff_t i = 1; i < count; ++i) {
    const RankEntry held = table[static_cast<std::size_t>(i)];
    const std::ptrdiff_t place = insertion_place(table, i, held.key);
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

}  // namespace bulletin

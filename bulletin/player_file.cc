/*
 * Reads the player file into a table, one fixed-size record at a time. read_players seeks each
 * record by its number, and decode_player picks the fields out of the bytes, so neither the host's
 * byte order nor struct padding matters. A missing file gives an empty result, while other
 * failures end the run, so a caller never sees a partly filled table.
 */
#include "bulletin/player_file.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "game_files/error_numbers.h"
#include "game_files/game_file.h"
#include "game_files/game_file_names.h"

namespace bulletin {
namespace {

using Record = std::span<const unsigned char, record_size>;

std::int16_t read_int16(Record r, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8)));
}

std::int32_t read_int32(Record r, std::size_t at) {
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not pass
  // through a signed int; the final cast then gives negative values, FF FF FF FF being -1.
  const std::uint32_t bits = static_cast<std::uint32_t>(r[at]) |
                             static_cast<std::uint32_t>(r[at + 1]) << 8 |
                             static_cast<std::uint32_t>(r[at + 2]) << 16 |
                             static_cast<std::uint32_t>(r[at + 3]) << 24;
  return static_cast<std::int32_t>(bits);
}

PlayerName read_name(Record r) {
  // The length byte can say up to 255; the cap keeps the read within bytes 48 to 67 of the record.
  const std::size_t length = std::min<std::size_t>(r[field_at::name_length], name_max);
  const auto* first = reinterpret_cast<const char*>(r.data() + field_at::name);
  return short_string<name_max>(std::string_view(first, length));
}

}  // namespace

PlayerStats decode_player(Record record) {
  PlayerStats p;
  p.name = read_name(record);
  p.experience = read_int32(record, field_at::experience);
  p.level = record[field_at::level];
  p.crystals_a = read_int32(record, field_at::crystals_a);
  p.crystals_b = read_int32(record, field_at::crystals_b);
  p.max_hit_points = read_int16(record, field_at::max_hit_points);
  p.kills = read_int16(record, field_at::kills);
  return p;
}

namespace {

[[noreturn]] void file_failed(const std::string& name, const game_files::Failure& failure) {
  console::run_time_error(failure.error, game_files::failure_text(name, failure, console::error_text(failure.error),
                                                                  console::program_name()));
}

// The whole records in a file whose record failed_at came short: those
// before it, which were read, and record 0 when it is whole.
int whole_records(game_files::InputFile& file, int failed_at) {
  unsigned char record[record_size];
  // A failure past record 1 means record 1 was read, so record 0 before it is whole too and the
  // count equals failed_at. A 500-byte file fails at record 2 (bytes 352 to 527) and holds 2. A
  // failure at record 1 leaves record 0 in doubt, so it is read to tell 1 from 0.
  return failed_at > 1 || file.read_at(0, record, record_size) == 0 ? failed_at : 0;
}

}  // namespace

std::optional<PlayerTable> read_players() {
  const std::string name = game_files::find_game_file(game_files::player_file_name);
  game_files::InputFile file;
  const int opened = file.open(name);
  // Only this result counts as having no players; any other open error ends the run below.
  if (opened == game_files::no_regular_file) return std::nullopt;
  if (opened != 0) file_failed(name, file.failure());
  PlayerTable players;
  unsigned char buffer[record_size];
  for (int i = 1; i <= player_count; ++i) {
    // Starts at record 1, so record 0 is skipped and the last read ends at byte 35,200.
    const std::uint64_t offset = static_cast<std::uint64_t>(i) * record_size;
    const int e = file.read_at(offset, buffer, record_size);
    if (e == game_files::error::short_read) {
      console::run_time_error(e, name + " holds " + std::to_string(whole_records(file, i)) + " of the " +
                                     std::to_string(player_count + 1) + " records it needs");
    }
    if (e != 0) file_failed(name, {e});
    players[i - 1] = decode_player(Record(buffer));
  }
  if (const int e = file.close()) file_failed(name, {e});
  return players;
}

}  // namespace bulletin

/*
 * Encodes each player into a fixed-size record and copies it into a zeroed file image; a name or
 * record number that does not fit throws std::invalid_argument.
 */
#include "tests/support/player_records.h"

#include <stdexcept>

namespace player_records {
namespace {

void put_le(RecordBytes& r, std::size_t at, std::uint32_t value, int width) {
  // Lowest byte first: 0x1234 with width 2 stores 0x34, then 0x12.
  for (int b = 0; b < width; ++b) r[at + static_cast<std::size_t>(b)] = static_cast<unsigned char>(value >> (8 * b));
}

}  // namespace

RecordBytes record_of(const Player& p, unsigned char fill) {
  RecordBytes r;
  r.fill(fill);
  const std::size_t length = p.name_length < 0 ? p.name.size() : static_cast<std::size_t>(p.name_length);
  // The text has bytes 48 to 78, at most 31, as the next field starts at 79; an explicit
  // name_length need only fit one byte and may differ from the text's size.
  if (length > 255 || 48 + p.name.size() > 79) throw std::invalid_argument("name does not fit the record");
  r[47] = static_cast<unsigned char>(length);
  for (std::size_t i = 0; i < p.name.size(); ++i) r[48 + i] = static_cast<unsigned char>(p.name[i]);
  put_le(r, 79, static_cast<std::uint32_t>(p.crystals_a), 4);
  put_le(r, 83, static_cast<std::uint32_t>(p.experience), 4);
  put_le(r, 88, static_cast<std::uint16_t>(p.kills), 2);
  put_le(r, 107, static_cast<std::uint16_t>(p.max_hit_points), 2);
  put_le(r, 120, static_cast<std::uint32_t>(p.crystals_b), 4);
  r[134] = p.level;
  return r;
}

std::string player_file_bytes(const std::vector<Player>& players, int record_count) {
  std::string bytes(static_cast<std::size_t>(record_count) * record_bytes, '\0');
  for (const Player& p : players) {
    if (p.record < 0 || p.record >= record_count) throw std::invalid_argument("record number outside the file");
    const RecordBytes r = record_of(p);
    // Replaces exactly one record's length, so later records keep their offsets; for a repeated
    // record number the last player wins.
    bytes.replace(static_cast<std::size_t>(p.record) * record_bytes, record_bytes,
                  reinterpret_cast<const char*>(r.data()), r.size());
  }
  return bytes;
}

}  // namespace player_records

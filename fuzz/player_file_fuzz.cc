// Any bytes as USERFILE.VZ. Two paths:
// - in memory: records 1 to 199 are cut from the input (repeated as often as
//   it takes to fill them), each is decoded and checked against the record's
//   bytes, and the bulletin text of the table is checked against the layout;
// - through the files (in memory): the input is USERFILE.VZ and the bulletin program runs
//   as a whole. A file shorter than 200 records must end with error 100 and
//   no bulletin; any other must give a VZBG10.TXT holding the bulletin text
//   of its records 1 to 199, laid out as above, and no temporary file. Inputs
//   of an odd size run it with --ansi: VZBG10.ANS then holds the same text
//   with colour, and nothing else.
// The colour bulletin of each table holds no byte below 32 but ESC, CR and
// LF, and no sequence but the start (ESC [ 2 J ESC [ H), the SGRs of the PC
// colours on black and the end (ESC [ 0 m); without them it is the plain
// bulletin, its form feed line left empty.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "bulletin/colour_bulletin.h"
#include "bulletin/player_file.h"
#include "bulletin/ranking.h"
#include "bulletin/run_bulletin.h"
#include "console/console.h"
#include "fuzz/fuzz_support.h"

namespace {

using bulletin::PlayerStats;
using bulletin::PlayerTable;
using bulletin::record_size;

constexpr std::size_t file_minimum = 200 * record_size;  // records 0 to 199

using RecordBytes = std::array<unsigned char, record_size>;

std::uint32_t little_endian(const RecordBytes& r, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | r[at + static_cast<std::size_t>(i)];
  return v;
}

// decode_player must give the record's figures unchanged and the first 20
// characters of its name.
PlayerStats decode_checked(const RecordBytes& r, int record) {
  const PlayerStats p = bulletin::decode_player(std::span<const unsigned char, record_size>(r));
  const std::size_t name_length = std::min<std::size_t>(r[47], 20);
  const std::string_view expected_name(reinterpret_cast<const char*>(r.data() + 48), name_length);
  if (bulletin::text_of(p.name) != expected_name)
    fuzz::fail("record %d: name %s, the record holds %s", record, fuzz::escaped(bulletin::text_of(p.name)).c_str(),
               fuzz::escaped(expected_name).c_str());
  if (p.crystals_a != static_cast<std::int32_t>(little_endian(r, 79, 4)) ||
      p.experience != static_cast<std::int32_t>(little_endian(r, 83, 4)) ||
      p.kills != static_cast<std::int16_t>(little_endian(r, 88, 2)) ||
      p.max_hit_points != static_cast<std::int16_t>(little_endian(r, 107, 2)) ||
      p.crystals_b != static_cast<std::int32_t>(little_endian(r, 120, 4)) || p.level != r[134])
    fuzz::fail("record %d: a figure differs from the record's bytes", record);
  return p;
}

// Reads through a bulletin text, line by line as the layout gives them.
struct LayoutReader {
  std::string_view text;
  std::size_t pos = 0;
  int line = 0;

  // The next bytes must be `expected` and a line end.
  void expect_line(std::string_view expected) {
    ++line;
    if (text.substr(pos, expected.size()) != expected)
      fuzz::fail("bulletin line %d: expected %s, found %s", line, fuzz::escaped(expected).c_str(),
                 fuzz::escaped(text.substr(pos, expected.size() + 8)).c_str());
    pos += expected.size();
    expect_line_end();
  }

  void expect_line_end() {
    if (text.substr(pos, 2) != "\r\n")
      fuzz::fail("bulletin line %d does not end with CR LF: %s", line, fuzz::escaped(text.substr(pos, 8)).c_str());
    pos += 2;
  }

  std::string_view take(std::size_t n) {
    if (text.size() - pos < n) fuzz::fail("bulletin line %d: the text ends early", line);
    std::string_view s = text.substr(pos, n);
    pos += n;
    return s;
  }
};

// Columns 5 to 30 of a place line for a name: the name with its control
// bytes (below 32, and 127) as blanks, a blank and dots, filled with blanks
// when short.
std::string name_cell(std::string_view name) {
  std::string cell(name);
  for (char& ch : cell)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = ' ';
  cell += ' ';
  cell += std::string(name.size() >= 2 ? 25 - name.size() : 23, '.');
  cell.resize(26, ' ');
  return cell;
}

// A place line: " p) " (or "10) "), the 26 columns of the name cell, a blank,
// and from column 32 the value in decimal up to the line end.
std::int64_t read_place_line(LayoutReader& in, int place, std::string_view name, std::int64_t value) {
  ++in.line;
  const std::string prefix = (place < 10 ? " " : "") + std::to_string(place) + ") ";
  if (in.take(4) != prefix) fuzz::fail("bulletin line %d does not begin with %s", in.line, prefix.c_str());
  const std::string_view cell = in.take(26);
  if (cell != name_cell(name))
    fuzz::fail("bulletin line %d: name cell %s for the name %s", in.line, fuzz::escaped(cell).c_str(),
               fuzz::escaped(name).c_str());
  if (in.take(1) != " ") fuzz::fail("bulletin line %d: column 31 is no blank", in.line);
  const std::size_t end = in.text.find("\r\n", in.pos);
  if (end == std::string_view::npos) fuzz::fail("bulletin line %d has no line end", in.line);
  const std::string_view digits = in.take(end - in.pos);
  std::int64_t parsed = 0;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  const std::string_view magnitude = digits.substr(digits.starts_with('-') ? 1 : 0);
  if (error != std::errc() || stop != digits.data() + digits.size() || digits.starts_with('+') ||
      magnitude.empty() || (magnitude.size() > 1 && magnitude[0] == '0') || digits == "-0")
    fuzz::fail("bulletin line %d: value text %s is no plain decimal number", in.line, fuzz::escaped(digits).c_str());
  if (parsed != value)
    fuzz::fail("bulletin line %d: value %s, the ranking gives %lld", in.line, fuzz::escaped(digits).c_str(),
               static_cast<long long>(value));
  in.expect_line_end();
  return parsed;
}

constexpr std::string_view titles[] = {"Experience Points", "Level", "Total Water Crystals", "Maximum Hit Points",
                                       "Total Kills"};

// The whole bulletin: the four head lines, then five sections of a blank
// line, the title, its underline and ten place lines: 69 lines in all.
void check_bulletin(std::string_view text, const PlayerTable& players) {
  LayoutReader in{text};
  in.expect_line("\f");
  in.expect_line(" ");
  in.expect_line("  -:[ Vornaheim: Skarnvel ]:-");
  in.expect_line("      ~~~~~~~~~~~~~~~~~~~");
  bulletin::RankingTable ranking;
  bulletin::TopTen top;
  for (int category = 1; category <= 5; ++category) {
    const std::string_view title = titles[category - 1];
    in.expect_line(" ");
    in.expect_line(title);
    in.expect_line(std::string(title.size(), '~'));
    bulletin::build_ranking(players, category, ranking, top);
    std::int64_t previous = 0;
    for (int place = 1; place <= 10; ++place) {
      const std::int64_t value =
          read_place_line(in, place, bulletin::text_of(top.names[place - 1]), top.values[place - 1]);
      if (place > 1 && value > previous)
        fuzz::fail("bulletin line %d: %lld ranks below %lld", in.line, static_cast<long long>(value),
                   static_cast<long long>(previous));
      previous = value;
    }
  }
  if (in.line != 69 || in.pos != text.size())
    fuzz::fail("the bulletin goes on after line 69: %zu more bytes", text.size() - in.pos);
}

// The length of the SGR at text[at] ("ESC [ 0 ; 3X ; 40 m" or
// "ESC [ 0 ; 1 ; 3X ; 40 m", X from 0 to 7), or 0 when there is none.
std::size_t sgr_length(std::string_view text, std::size_t at) {
  std::string_view rest = text.substr(at);
  const std::size_t bright = rest.starts_with("\x1b[0;1;3") ? 2 : 0;
  if (bright == 0 && !rest.starts_with("\x1b[0;3")) return 0;
  rest.remove_prefix(5 + bright);
  if (rest.empty() || rest[0] < '0' || rest[0] > '7' || !rest.substr(1).starts_with(";40m")) return 0;
  return 10 + bright;
}

void check_colour_bulletin(std::string_view colour, std::string_view plain) {
  const std::string_view start = bulletin::colour_start, end = bulletin::colour_end;
  if (!colour.starts_with(start)) fuzz::fail("the colour bulletin begins with %s", fuzz::escaped(colour.substr(0, 8)).c_str());
  if (colour.size() < start.size() + end.size() || !colour.ends_with(end))
    fuzz::fail("the colour bulletin does not end with ESC [ 0 m");
  const std::string_view body = colour.substr(start.size(), colour.size() - start.size() - end.size());
  std::string shown;
  for (std::size_t at = 0; at < body.size();) {
    const auto byte = static_cast<unsigned char>(body[at]);
    if (byte == 27) {
      const std::size_t length = sgr_length(body, at);
      if (length == 0)
        fuzz::fail("the colour bulletin holds a sequence other than SGR: %s", fuzz::escaped(body.substr(at, 12)).c_str());
      at += length;
      continue;
    }
    if (byte < 32 && byte != '\r' && byte != '\n') fuzz::fail("the colour bulletin holds byte %d", byte);
    shown += body[at++];
  }
  if (!plain.starts_with(bulletin::page_break)) fuzz::fail("the plain bulletin does not begin with the form feed");
  if (shown != plain.substr(bulletin::page_break.size()))
    fuzz::fail("the colour bulletin's text differs from the plain bulletin's");
}

// Records 1 to 199 from bytes, repeating them when there are too few.
PlayerTable table_from(const std::uint8_t* data, std::size_t size, std::size_t first_byte, bool repeat) {
  PlayerTable players;
  for (int i = 1; i <= bulletin::player_count; ++i) {
    RecordBytes r{};
    for (std::size_t k = 0; k < record_size; ++k) {
      const std::size_t at = first_byte + static_cast<std::size_t>(i - 1) * record_size + k;
      if (repeat && size > 0) r[k] = data[at % size];
      else if (at < size) r[k] = data[at];
    }
    players[static_cast<std::size_t>(i - 1)] = decode_checked(r, i);
  }
  return players;
}

void check_in_memory(const std::uint8_t* data, std::size_t size) {
  const PlayerTable players = table_from(data, size, 0, true);
  const bulletin::BulletinLines lines = bulletin::bulletin_lines(bulletin::rank_players(players));
  const std::string text = bulletin::plain_text(lines);
  check_bulletin(text, players);
  check_colour_bulletin(bulletin::colour_text(lines), text);
}

void check_through_files(const std::uint8_t* data, std::size_t size) {
  fuzz::clear_files();
  fuzz::put_file("USERFILE.VZ", data, size);
  const bool colour = size % 2 == 1;
  const bulletin::Bulletins bulletins = colour ? bulletin::Bulletins::plain_and_colour : bulletin::Bulletins::plain;
  const int status = fuzz::run("", [bulletins] { bulletin::run_bulletin(bulletins); });
  const std::optional<std::string> written = fuzz::file("VZBG10.TXT");
  if (size < file_minimum) {
    if (status != 100) fuzz::fail("a player file of %zu bytes ended with status %d, not 100", size, status);
    if (written) fuzz::fail("a player file of %zu bytes left a bulletin", size);
    if (fuzz::file_names() != std::set<std::string>{"USERFILE.VZ"})
      fuzz::fail("the failed run left files behind");
    return;
  }
  if (status != 0) fuzz::fail("a player file of %zu bytes ended with status %d", size, status);
  if (!written) fuzz::fail("a player file of %zu bytes gave no bulletin", size);
  std::set<std::string> expected_names{"USERFILE.VZ", "VZBG10.TXT"};
  if (colour) expected_names.insert("VZBG10.ANS");
  if (fuzz::file_names() != expected_names)
    fuzz::fail("the run left other files than USERFILE.VZ and the bulletin%s", colour ? "s" : "");
  const PlayerTable players = table_from(data, size, record_size, false);
  check_bulletin(*written, players);
  const bulletin::BulletinLines lines = bulletin::bulletin_lines(bulletin::rank_players(players));
  if (*written != bulletin::plain_text(lines))
    fuzz::fail("VZBG10.TXT differs from the bulletin text of records 1 to 199");
  if (!colour) return;
  const std::optional<std::string> coloured = fuzz::file("VZBG10.ANS");
  check_colour_bulletin(*coloured, *written);
  if (*coloured != bulletin::colour_text(lines))
    fuzz::fail("VZBG10.ANS differs from the colour bulletin of records 1 to 199");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_in_memory(data, size);
  check_through_files(data, size);
  return 0;
}

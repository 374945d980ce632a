// Any bytes as USERFILE.VZ. Two paths:
// - in memory: records 1 to 199 are cut from the input (repeated as often as
//   it takes to fill them), each is decoded and checked against the record's
//   bytes, and the bulletin text of the table is checked against the layout;
// - through the files (in memory): the input is USERFILE.VZ and the bulletin program runs
//   as a whole. A file shorter than 200 records must end with error 100 and
//   no bulletin; any other must give a VZBG10.TXT holding the bulletin text
//   of its records 1 to 199, laid out as above, and no temporary file. Inputs
//   of an odd size run it with --ansi, and those whose size holds 2 with
//   --html: VZBG10.ASC, VZBG10.ANS and VZBG10.HTM then hold what the
//   checks below take, and nothing else is there.
// The plain copy of each table differs from the plain bulletin only where a
// name's "|" is the PC's vertical line or a name's "@" a blank, and no name
// field of it holds a "|", two "@", or "@X" and two hex digits. The colour
// bulletin holds no byte below 32 but ESC, CR and LF, and no sequence but
// the start (ESC [ 0 ; 40 m ESC [ 2 J ESC [ H), the SGRs of the PC colours
// on black, the erase before each line end (ESC [ K) and the end
// (ESC [ 0 m); without them it is the plain copy, its form feed line left
// empty. The web page holds no byte below 32 but LF and parses: the page's
// frame, then in its <pre> only spans of a colour class, the four entities
// and UTF-8 glyphs of PC characters, which read back give the plain copy's
// lines.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/board_codes.h"
#include "bulletin/bulletin_writer.h"
#include "bulletin/colour_bulletin.h"
#include "bulletin/player_file.h"
#include "bulletin/ranking.h"
#include "bulletin/run_bulletin.h"
#include "bulletin/web_page.h"
#include "console/text/cp437.h"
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
  if (!colour.starts_with(start)) fuzz::fail("the colour bulletin begins with %s", fuzz::escaped(colour.substr(0, 14)).c_str());
  if (colour.size() < start.size() + end.size() || !colour.ends_with(end))
    fuzz::fail("the colour bulletin does not end with ESC [ 0 m");
  const std::string_view body = colour.substr(start.size(), colour.size() - start.size() - end.size());
  std::string shown;
  for (std::size_t at = 0; at < body.size();) {
    const auto byte = static_cast<unsigned char>(body[at]);
    if (body.substr(at).starts_with("\x1b[K")) {
      if (!body.substr(at + 3).starts_with("\r\n")) fuzz::fail("the colour bulletin erases before other than a line end");
      at += 3;
      continue;
    }
    if (body.substr(at).starts_with("\r\n") && !std::string_view(body.substr(0, at)).ends_with("\x1b[K"))
      fuzz::fail("a line of the colour bulletin ends without the erase");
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
    fuzz::fail("the colour bulletin's text differs from the plain copy's");
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The plain copy: the plain bulletin's bytes but where a name's "|" is 0xB3
// or its "@" a blank, and every name field free of board codes.
void check_plain_copy(std::string_view copy, std::string_view plain, const PlayerTable& players) {
  if (copy.size() != plain.size()) fuzz::fail("the plain copy is %zu bytes, the bulletin %zu", copy.size(), plain.size());
  for (std::size_t i = 0; i < copy.size(); ++i)
    if (copy[i] != plain[i] && !(plain[i] == '|' && copy[i] == '\xb3') && !(plain[i] == '@' && copy[i] == ' '))
      fuzz::fail("the plain copy holds %s at byte %zu, the bulletin %s", fuzz::escaped(copy.substr(i, 1)).c_str(), i,
                 fuzz::escaped(plain.substr(i, 1)).c_str());
  std::vector<std::string_view> lines;
  for (std::size_t from = 0, end = 0; (end = copy.find("\r\n", from)) != std::string_view::npos; from = end + 2)
    lines.push_back(copy.substr(from, end - from));
  if (lines.size() != 69) fuzz::fail("the plain copy has %zu lines", lines.size());
  bulletin::RankingTable ranking;
  bulletin::TopTen top;
  for (int category = 1; category <= 5; ++category) {
    bulletin::build_ranking(players, category, ranking, top);
    for (int place = 1; place <= 10; ++place) {
      const std::size_t line = 4 + static_cast<std::size_t>(category - 1) * 13 + 3 + static_cast<std::size_t>(place - 1);
      const std::string_view field = lines[line].substr(4, top.names[place - 1].length);
      const bool colour_code = [&] {
        for (std::size_t i = 0; i + 3 < field.size(); ++i)
          if (field[i] == '@' && (field[i + 1] == 'X' || field[i + 1] == 'x') && is_hex_digit(field[i + 2]) &&
              is_hex_digit(field[i + 3]))
            return true;
        return false;
      }();
      if (field.find('|') != std::string_view::npos || std::count(field.begin(), field.end(), '@') >= 2 || colour_code)
        fuzz::fail("plain copy line %zu: the name field %s holds a board code", line + 1, fuzz::escaped(field).c_str());
    }
  }
}

// The web page: its frame around one <pre>, whose text, its spans taken
// out and its entities and glyphs read back, is the plain copy's lines
// with LF line ends and the form feed dropped.
void check_web_page(std::string_view page, std::string_view copy) {
  for (const char c : page)
    if (static_cast<unsigned char>(c) < 32 && c != '\n') fuzz::fail("the web page holds byte %d", c);
  const std::size_t pre = page.find("<pre>\n");
  const std::size_t pre_end = page.find("</pre>\n</body>\n</html>\n");
  if (!page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>") ||
      pre == std::string_view::npos || pre_end == std::string_view::npos || pre_end + 23 != page.size())
    fuzz::fail("the web page's frame is broken");
  const std::string_view head = page.substr(0, pre);
  if (head.find("<script") != std::string_view::npos || head.find("url(") != std::string_view::npos)
    fuzz::fail("the web page's head fetches or runs something");
  const std::string_view body = page.substr(pre + 6, pre_end - pre - 6);
  std::string text;
  int open_spans = 0;
  for (std::size_t at = 0; at < body.size();) {
    const std::string_view rest = body.substr(at);
    if (rest.starts_with("<span class=\"")) {
      const std::size_t close = rest.find("\">");
      const std::string_view css_class = rest.substr(13, close == std::string_view::npos ? 0 : close - 13);
      if (close == std::string_view::npos || css_class.empty() ||
          css_class.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string_view::npos || open_spans != 0)
        fuzz::fail("the web page holds a broken span: %s", fuzz::escaped(rest.substr(0, 40)).c_str());
      ++open_spans;
      at += close + 2;
    } else if (rest.starts_with("</span>")) {
      if (--open_spans != 0) fuzz::fail("the web page closes a span it never opened");
      at += 7;
    } else if (rest[0] == '<' || rest[0] == '>') {
      fuzz::fail("the web page holds a raw %c in its text: %s", rest[0], fuzz::escaped(rest.substr(0, 40)).c_str());
    } else if (rest[0] == '&') {
      constexpr std::pair<std::string_view, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
      const auto* e = std::find_if(std::begin(entities), std::end(entities), [&](const auto& p) { return rest.starts_with(p.first); });
      if (e == std::end(entities)) fuzz::fail("the web page holds a raw &: %s", fuzz::escaped(rest.substr(0, 12)).c_str());
      text += e->second;
      at += e->first.size();
    } else if (rest[0] == '"') {
      fuzz::fail("the web page holds a raw quote in its text");
    } else if (static_cast<unsigned char>(rest[0]) < 128) {
      if (rest[0] == '\n' && open_spans != 0) fuzz::fail("a span of the web page goes on past its line");
      text += rest[0];
      ++at;
    } else {
      const auto lead = static_cast<unsigned char>(rest[0]);
      const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
      if (length == 0 || rest.size() < length) fuzz::fail("the web page holds broken UTF-8");
      char32_t cp = lead & (0x7f >> length);
      for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(rest[k]) & 0x3f);
      std::string again;
      console::append_utf8(again, cp);
      const int pc = console::cp437_from_unicode(cp);
      if (again != rest.substr(0, length) || pc < 128)
        fuzz::fail("the web page holds %s, no PC character's glyph", fuzz::escaped(rest.substr(0, length)).c_str());
      text += static_cast<char>(pc);
      at += length;
    }
  }
  std::string expected;
  for (std::size_t from = 0, end = 0; (end = copy.find("\r\n", from)) != std::string_view::npos; from = end + 2) {
    const std::string_view line = copy.substr(from, end - from);
    expected += line == bulletin::page_break ? std::string_view() : line;
    expected += '\n';
  }
  if (text != expected) fuzz::fail("the web page's text differs from the plain copy's");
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
  const bulletin::BulletinLines shown = bulletin::without_board_codes(lines);
  const std::string copy = bulletin::plain_text(shown);
  check_plain_copy(copy, text, players);
  check_colour_bulletin(bulletin::colour_text(shown), copy);
  check_web_page(bulletin::web_page(shown), copy);
}

void check_through_files(const std::uint8_t* data, std::size_t size) {
  fuzz::clear_files();
  fuzz::put_file("USERFILE.VZ", data, size);
  const bool colour = size % 2 == 1;
  const bool web = size % 4 >= 2;
  const bulletin::Bulletins bulletins{.for_terminals = colour, .web_page = web};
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
  if (colour) expected_names.insert({"VZBG10.ASC", "VZBG10.ANS"});
  if (web) expected_names.insert("VZBG10.HTM");
  if (fuzz::file_names() != expected_names) fuzz::fail("the run left other files than USERFILE.VZ and the bulletins asked for");
  const PlayerTable players = table_from(data, size, record_size, false);
  check_bulletin(*written, players);
  const bulletin::BulletinLines lines = bulletin::bulletin_lines(bulletin::rank_players(players));
  if (*written != bulletin::plain_text(lines))
    fuzz::fail("VZBG10.TXT differs from the bulletin text of records 1 to 199");
  const bulletin::BulletinLines shown = bulletin::without_board_codes(lines);
  const std::string copy = bulletin::plain_text(shown);
  if (colour) {
    check_plain_copy(*fuzz::file("VZBG10.ASC"), *written, players);
    if (*fuzz::file("VZBG10.ASC") != copy) fuzz::fail("VZBG10.ASC differs from the plain copy of records 1 to 199");
    const std::optional<std::string> coloured = fuzz::file("VZBG10.ANS");
    check_colour_bulletin(*coloured, copy);
    if (*coloured != bulletin::colour_text(shown))
      fuzz::fail("VZBG10.ANS differs from the colour bulletin of records 1 to 199");
  }
  if (web) {
    const std::optional<std::string> page = fuzz::file("VZBG10.HTM");
    check_web_page(*page, copy);
    if (*page != bulletin::web_page(shown)) fuzz::fail("VZBG10.HTM differs from the web page of records 1 to 199");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_in_memory(data, size);
  check_through_files(data, size);
  return 0;
}

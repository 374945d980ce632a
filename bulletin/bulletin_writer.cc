#include "bulletin/bulletin_writer.h"

#include <array>
#include <charconv>
#include <span>
#include <string>
#include <utility>

#include "bulletin/board_codes.h"
#include "bulletin/colour_bulletin.h"
#include "bulletin/web_page.h"
#include "console/console.h"
#include "console/keys/pc_keys.h"
#include "game_files/game_file.h"
#include "game_files/game_file_names.h"

namespace bulletin {
namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view fill_text = "                                      ";  // 38 blanks
constexpr std::string_view dots = " .......................";  // a blank and 23 dots
constexpr std::string_view underline_text = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";
constexpr std::string_view blank_line = " ";
constexpr std::int16_t name_cell_width = 30;
// The head (the page break, a blank line, the title and its rule), then
// each category's section (a blank line, its title, its rule and the top
// ten).
constexpr std::size_t head_line_count = 4;
constexpr std::size_t section_line_count = 3 + top_count;
static_assert(head_line_count + category_count * section_line_count == bulletin_line_count);

// Appends text to the line as the given part; a part that begins where the
// previous one does takes its place.
void add_part(BulletinLine& line, Part part, std::string_view text) {
  const auto column = static_cast<std::uint8_t>(line.text.length);
  if (line.mark_count > 0 && line.marks[line.mark_count - 1].column == column)
    --line.mark_count;
  if (line.mark_count < line.marks.size()) line.marks[line.mark_count++] = {column, part};
  append(line.text, text);
}

BulletinLine line_of(Part part, std::string_view text) {
  BulletinLine line;
  add_part(line, part, text);
  return line;
}

BulletinLine unmarked_line(std::string_view text) {
  BulletinLine line;
  append(line.text, text);
  return line;
}

// The name as the bulletin shows it: a control byte would
// break the file's lines or reach the callers' terminals raw, and a 26 would
// end the file early for readers that stop at Ctrl-Z, so each becomes a blank.
PlayerName printable_name(const PlayerName& name) {
  // The change is made on a copy and keeps the length, so the ranking's own names and the columns
  // of the line are unaffected.
  PlayerName shown = name;
  for (std::size_t i = 0; i < shown.length; ++i) {
    const auto ch = static_cast<unsigned char>(shown.chars[i]);
    if (console::is_control_byte(ch)) shown.chars[i] = ' ';
  }
  return shown;
}

// Puts the lines of one category's section at lines[at] on; gives the index
// after them.
std::size_t add_section(BulletinLines& lines, std::size_t at, int category, const TopTen& top) {
  const std::string_view title = category_title(category);
  lines[at++] = unmarked_line(blank_line);
  lines[at++] = line_of(Part::heading, title);
  lines[at++] = line_of(Part::rule, underline_text.substr(0, title.size()));
  for (int r = 0; r < top_count; ++r) {
    const auto place = static_cast<std::int16_t>(r + 1);
    lines[at++] = place_bulletin_line(place, text_of(printable_name(top.names[r])), top.values[r]);
  }
  return at;
}

PlainStretches plain_stretches(const BulletinLines& lines) {
  const std::span<const BulletinLine> all(lines);
  PlainStretches stretches;
  stretches[0] = plain_text(all.first(head_line_count));
  for (std::size_t c = 1; c <= category_count; ++c)
    stretches[c] = plain_text(all.subspan(head_line_count + (c - 1) * section_line_count, section_line_count));
  return stretches;
}

void show_category(int category) {
  console::write_number(category);
  console::write_text(" ");
}

// The replacement of one bulletin file. A failed step ends the run with its
// reason and `kept` after it. A failure or the break key before commit drops
// the replacement, and the old file stays as it was.
class BulletinFile {
 public:
  BulletinFile(const char* file_name, std::string kept)
      : name_(game_files::find_game_file(file_name)), kept_(std::move(kept)) {}
  void begin() { check(file_.begin(name_)); }
  void write(std::string_view bytes) { check(file_.write(bytes)); }
  void commit() { check(file_.commit()); }

 private:
  void check(int e) {
    if (e == 0) return;
    const game_files::Failure& failure = file_.failure();
    const bool kept_aside = !game_files::old_file_kept(failure.cause);  // no old file left to keep
    console::run_time_error(e, game_files::failure_text(name_, failure, console::error_text(failure.error),
                                                        console::program_name(), kept_aside ? "" : kept_));
  }

  std::string name_;
  std::string kept_;
  game_files::Replacement file_;
};

// The names of the files a run has written so far, VZBG10.TXT first.
struct WrittenFiles {
  std::array<const char*, 4> names{game_files::bulletin_file_name};
  std::size_t count = 1;
};

// ": A is written", ": A and B are written", ": A, B and C are written".
std::string written_text(const WrittenFiles& written) {
  std::string text = ": ";
  for (std::size_t i = 0; i < written.count; ++i) {
    if (i > 0) text += i + 1 == written.count ? " and " : ", ";
    text += written.names[i];
  }
  return text + (written.count == 1 ? " is written" : " are written");
}

// Replaces another form of the bulletin after those written, saying so
// first; a failure names what is written and what is kept.
void write_other_form(WrittenFiles& written, const char* file_name, const char* what, std::string_view text) {
  console::write_line(std::string("Creating ") + file_name);
  BulletinFile file(file_name, written_text(written) + ", the old " + what + " is kept");
  file.begin();
  file.write(text);
  file.commit();
  written.names[written.count++] = file_name;
}

}  // namespace

LineText pad_to_width(std::string_view text, bool right_aligned, std::int16_t width) {
  std::string_view t = text.substr(0, line_max);
  const std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
  // Cutting first keeps wanted - t.size() below from wrapping, as both are unsigned. A zero or
  // negative width gives an empty text.
  if (t.size() > wanted) t = t.substr(0, wanted);
  const std::string_view fill = fill_text.substr(0, wanted - t.size());
  LineText result;
  append(result, right_aligned ? fill : t);
  append(result, right_aligned ? t : fill);
  return result;
}

NumberText number_text(std::int64_t n) {
  NumberText text;
  // The longest value, -9223372036854775808, takes exactly the 20 characters available. to_chars
  // writes no terminating zero, so the length comes from the end pointer.
  const auto [end, error] = std::to_chars(text.chars, text.chars + sizeof text.chars, n);
  text.length = error == std::errc() ? static_cast<std::size_t>(end - text.chars) : 0;
  return text;
}

BulletinLine place_bulletin_line(std::int16_t place, std::string_view name, std::int64_t value) {
  BulletinLine cell;
  add_part(cell, Part::place, place < 10 ? " " : "");
  append(cell.text, text_of(number_text(place)));
  append(cell.text, ") ");
  add_part(cell, Part::name, name);
  add_part(cell, Part::leader, dots);
  // The name is at most 20 characters, so every part begun so far begins
  // within the name cell.
  BulletinLine line = cell;
  line.text = pad_to_width(text_of(cell.text), false, name_cell_width);
  add_part(line, Part::figure, " ");
  append(line.text, text_of(number_text(value)));
  return line;
}

BulletinLines bulletin_lines(const Rankings& rankings) {
  BulletinLines lines;
  std::size_t at = 0;
  lines[at++] = unmarked_line(page_break);
  lines[at++] = unmarked_line(blank_line);
  // The title in its brackets, and a rule under the title itself.
  lines[at++] = line_of(Part::title, "  -:[ " + std::string(game_files::game_title) + " ]:-");
  lines[at++] = line_of(Part::rule, std::string(6, ' ') + std::string(game_files::game_title.size(), '~'));
  for (int category = 1; category <= category_count; ++category)
    at = add_section(lines, at, category, rankings[static_cast<std::size_t>(category - 1)]);
  return lines;
}

std::string plain_text(std::span<const BulletinLine> lines) {
  std::string text;
  text.reserve(4096);
  for (const BulletinLine& line : lines) {
    text += text_of(line.text);
    text += line_end;
  }
  return text;
}

BulletinTexts bulletin_texts(const BulletinLines& lines, Bulletins bulletins) {
  const BulletinLines shown = without_board_codes(lines);
  BulletinTexts texts;
  texts.plain = plain_stretches(lines);
  if (bulletins.for_terminals) {
    texts.plain_copy = plain_text(shown);
    texts.colour = colour_text(shown);
  }
  if (bulletins.web_page) texts.web_page = web_page(shown);
  return texts;
}

void write_bulletin(const BulletinTexts& texts, Bulletins bulletins) {
  // Begun before any category number shows, so a bulletin that cannot be
  // replaced shows none.
  BulletinFile plain(game_files::bulletin_file_name, ": the old bulletin is kept");
  plain.begin();
  plain.write(texts.plain[0]);
  for (int category = 1; category <= category_count; ++category) {
    show_category(category);
    plain.write(texts.plain[static_cast<std::size_t>(category)]);
  }
  plain.commit();
  if (!bulletins.for_terminals && !bulletins.web_page) return;
  console::write_line();
  WrittenFiles written;
  if (bulletins.for_terminals) {
    write_other_form(written, game_files::plain_copy_file_name, "plain copy", texts.plain_copy);
    write_other_form(written, game_files::colour_bulletin_file_name, "colour bulletin", texts.colour);
  }
  if (bulletins.web_page) write_other_form(written, game_files::web_page_file_name, "web page", texts.web_page);
}

}  // namespace bulletin

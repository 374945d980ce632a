#include "bulletin/bulletin_writer.h"

#include <charconv>

#include "console/console.h"
#include "console/pc_keys.h"
#include "game_files/game_file.h"
#include "game_files/game_file_names.h"

namespace bulletin {
namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view fill_text = "                                      ";  // 38 blanks
constexpr std::string_view dots = " .......................";  // a blank and 23 dots
constexpr std::string_view underline_text = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";
constexpr std::string_view head_lines[] = {
    "\f",
    " ",
    "  -:[ Vornaheim: Skarnvel ]:-",
    "      ~~~~~~~~~~~~~~~~~~~",
};
constexpr std::int16_t name_cell_width = 30;

void add_line(std::string& text, std::string_view line) {
  text += line;
  text += line_end;
}

// The name as the bulletin shows it: a control byte would
// break the file's lines or reach the callers' terminals raw, and a 26 would
// end the file early for readers that stop at Ctrl-Z, so each becomes a blank.
PlayerName printable_name(const PlayerName& name) {
  PlayerName shown = name;
  for (std::size_t i = 0; i < shown.length; ++i) {
    const auto ch = static_cast<unsigned char>(shown.chars[i]);
    if (console::is_control_byte(ch)) shown.chars[i] = ' ';
  }
  return shown;
}

void add_section(std::string& text, int category, const TopTen& top) {
  const std::string_view title = category_title(category);
  add_line(text, " ");
  add_line(text, title);
  add_line(text, underline_text.substr(0, title.size()));
  for (int r = 0; r < top_count; ++r) {
    const auto place = static_cast<std::int16_t>(r + 1);
    add_line(text, text_of(place_line(place, text_of(printable_name(top.names[r])), top.values[r])));
  }
}

void show_category(int category) {
  console::write_number(category);
  console::write_text(" ");
}

}  // namespace

LineText pad_to_width(std::string_view text, bool right_aligned, std::int16_t width) {
  std::string_view t = text.substr(0, line_max);
  const std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (t.size() > wanted) t = t.substr(0, wanted);
  const std::string_view fill = fill_text.substr(0, wanted - t.size());
  LineText result;
  append(result, right_aligned ? fill : t);
  append(result, right_aligned ? t : fill);
  return result;
}

NumberText number_text(std::int64_t n) {
  NumberText text;
  const auto [end, error] = std::to_chars(text.chars, text.chars + sizeof text.chars, n);
  text.length = error == std::errc() ? static_cast<std::size_t>(end - text.chars) : 0;
  return text;
}

LineText place_line(std::int16_t place, std::string_view name, std::int64_t value) {
  LineText text;
  if (place < 10) append(text, " ");
  append(text, text_of(number_text(place)));
  append(text, ") ");
  append(text, name);
  append(text, dots);
  LineText line = pad_to_width(text_of(text), false, name_cell_width);
  append(line, " ");
  append(line, text_of(number_text(value)));
  return line;
}

std::string bulletin_text(const PlayerTable& players, void (*on_section)(int category)) {
  std::string text;
  text.reserve(4096);
  for (const std::string_view line : head_lines) add_line(text, line);
  RankingTable ranking;
  TopTen top;
  for (int category = 1; category <= category_count; ++category) {
    on_section(category);
    build_ranking(players, category, ranking, top);
    add_section(text, category, top);
  }
  return text;
}

void write_bulletin(const PlayerTable& players) {
  // A failed step or the break key ends the run before commit: the
  // replacement is then dropped and the old bulletin stays as it was.
  const std::string name = game_files::find_game_file(game_files::bulletin_file_name);
  game_files::Replacement file;
  auto check = [&](int e) {
    if (e == 0) return;
    const game_files::Failure& failure = file.failure();
    const bool kept_aside = failure.cause == game_files::Cause::kept_aside;  // no old bulletin left to keep
    console::run_time_error(e, game_files::failure_text(name, failure, console::error_text(failure.error),
                                                        console::program_name()) +
                                   (kept_aside ? "" : ": the old bulletin is kept"));
  };
  check(file.begin(name));
  check(file.write(bulletin_text(players, show_category)));
  check(file.commit());
}

}  // namespace bulletin

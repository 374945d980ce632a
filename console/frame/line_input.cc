/*
 * Builds typed lines from single keys, echoing each accepted character and rubbing it out again on
 * request. read_number takes its lines from read_line and reads on until one holds a word. The
 * line and its echo change together, one cell per character, so rubbing out stays in step with the
 * screen.
 */
#include "console/frame/console_state.h"
#include "console/keys/pc_keys.h"
#include "console/text/whole_number.h"
#include "game_files/error_numbers.h"

namespace console {

namespace {

using detail::state;

// The most characters a typed line holds.
constexpr std::size_t line_capacity = 126;

bool ends_line(unsigned char k) { return k == key::enter || k == key::line_feed; }

// The line must not be empty: pop_back on an empty string is undefined, so callers test first.
void rub_out(std::string& line) {
  line.pop_back();
  screen_rub_out(state.screen);  // plain output keeps what was echoed
}

}  // namespace

std::string read_line(int n, bool masked) {
  std::string line;
  for (;;) {
    unsigned char k = read_key();
    if (k == 0) {  // a key without a character: both halves are passed over
      read_key();
      continue;
    }
    if (ends_line(k)) break;
    if (k == key::backspace || k == key::del) {
      if (!line.empty()) rub_out(line);
    } else if (k == key::escape) {
      while (!line.empty()) rub_out(line);
    } else if (!is_control_byte(k) && line.size() < line_capacity) {
      // Added before the echo, which shows the line's last character.
      line += static_cast<char>(k);
      write_text(masked ? std::string_view("*") : std::string_view(&line.back(), 1));
    }
  }
  write_line();
  // n shortens only the result: up to 126 characters can be typed and echoed whatever n is, and a
  // negative n gives an empty line.
  if (n < 0) n = 0;
  if (line.size() > static_cast<std::size_t>(n)) line.resize(static_cast<std::size_t>(n));
  return line;
}

std::int16_t read_number() {
  for (;;) {
    std::string line = read_line(static_cast<int>(line_capacity), false);
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;  // blank and empty lines are skipped
    std::size_t end = line.find(' ', start);
    // Only the first word counts, so "  12 abc" gives "12"; with no space after it, the word runs
    // to the line's end.
    std::string_view word = std::string_view(line).substr(start, end - start);
    std::optional<std::int16_t> value = parse_whole_number(word);
    if (!value) {
      run_time_error(game_files::error::invalid_number,
                     "\"" + printable(word) + "\" is not a whole number: nothing saved");
    }
    return *value;
  }
}

}  // namespace console

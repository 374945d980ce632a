#include "setup/config_file.h"

#include "console/console.h"
#include "console/whole_number.h"
#include "game_files/error_numbers.h"
#include "game_files/game_file.h"

namespace setup {

ConfigRecord config;

namespace {

// The name the file was found under; the save writes it back there.
std::string config_path = config_file_name;

constexpr int end_of_data = -1;
constexpr int ctrl_z = 26;
constexpr int cr = 13;
constexpr int lf = 10;

// Reading state: the data end at the end of the file or at the first
// Ctrl-Z; after a failure nothing more is read.
struct ConfigReader {
  game_files::InputFile& file;
  bool data_ended = false;
};

int peek(ConfigReader& r) {
  if (r.data_ended || console::pending_error() != 0) return end_of_data;
  int b = r.file.peek_byte();
  if (b < 0 && r.file.error() != 0) console::set_pending_error(r.file.error());
  if (b < 0 || b == ctrl_z) {
    r.data_ended = true;
    return end_of_data;
  }
  return b;
}

void take(ConfigReader& r) { r.file.next_byte(); }

// Skips up to and including the next line end: CR, CR LF or a lone LF.
void skip_line(ConfigReader& r) {
  for (int b = peek(r); b != end_of_data; b = peek(r)) {
    take(r);
    if (b == lf) return;
    if (b == cr) {
      if (peek(r) == lf) take(r);
      return;
    }
  }
}

std::string read_text_field(ConfigReader& r, std::size_t max) {
  std::string text;
  for (int b = peek(r); b != end_of_data && b != cr && b != lf; b = peek(r)) {
    if (text.size() < max) text += static_cast<char>(b);
    take(r);
  }
  skip_line(r);
  return text;
}

bool is_separator(int b) { return b >= 0 && b <= 32; }

std::int16_t read_number_field(ConfigReader& r) {
  int b = peek(r);
  while (b != end_of_data && is_separator(b)) {
    take(r);
    b = peek(r);
  }
  if (b == end_of_data) return 0;
  console::NumberWord word;
  for (; b != end_of_data && !is_separator(b); b = peek(r)) {
    console::add_to_word(word, static_cast<char>(b));
    take(r);
  }
  std::optional<std::int16_t> value = console::word_value(word);
  if (!value) {
    console::set_pending_error(game_files::error::invalid_number);
    return 0;
  }
  skip_line(r);  // the word may end at the line end itself
  return *value;
}

void read_fields(ConfigReader& r, ConfigRecord& c) {
  for (const ConfigField& f : config_fields) {
    if (f.text != nullptr) c.*f.text = read_text_field(r, f.max);
    else c.*f.number = read_number_field(r);
  }
}

void show_missing_file_message() {
  console::clear_screen();
  console::set_text_color(12);
  console::write_line_unchecked("CONFIG10.VZ not found in current directory.  Copy from original diskette.");
  console::write_line_unchecked();
  console::end_program(0);
}

void append_line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

}  // namespace

void load_config() {
  config_path = game_files::find_game_file(config_file_name);
  game_files::InputFile file;
  if (file.open(config_path) != 0) show_missing_file_message();
  ConfigReader reader{file};
  read_fields(reader, config);
  if (int error = file.close()) console::set_pending_error(error);
}

std::string config_file_text(const ConfigRecord& c) {
  std::string out;
  for (const ConfigField& f : config_fields)
    append_line(out, f.text != nullptr ? c.*f.text : std::to_string(c.*f.number));
  return out;
}

void save_config() {
  game_files::Replacement file;
  int error = file.begin(config_path);
  if (error == 0) error = file.write(config_file_text(config));
  if (error == 0) error = file.commit();
  if (error != 0) console::run_time_error(error);  // the old file stays as it was
}

}  // namespace setup

#include "setup/config_file.h"

#include "console/console.h"
#include "console/game_file.h"
#include "console/whole_number.h"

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
  console::ByteReader bytes;
  bool data_ended = false;
};

int peek(ConfigReader& r) {
  if (r.data_ended || console::pending_error() != 0) return end_of_data;
  int b = console::peek_byte(r.bytes);
  if (b < 0 && r.bytes.error != 0) console::set_pending_error(r.bytes.error);
  if (b < 0 || b == ctrl_z) {
    r.data_ended = true;
    return end_of_data;
  }
  return b;
}

void take(ConfigReader& r) { console::next_byte(r.bytes); }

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
    console::set_pending_error(console::invalid_number_error);
    return 0;
  }
  skip_line(r);  // the word may end at the line end itself
  return *value;
}

void read_fields(ConfigReader& r, ConfigRecord& c) {
  c.hours_between_calls = read_text_field(r, 40);
  c.new_users_validated = read_text_field(r, 1);
  c.quick_login = read_text_field(r, 1);
  c.staff_room_password = read_text_field(r, 20);
  c.access_password = read_text_field(r, 10);
  c.sysop_password = read_text_field(r, 10);
  c.files_path = read_text_field(r, 40);
  c.messages_path = read_text_field(r, 40);
  c.com_port = read_text_field(r, 40);
  c.max_baud_rate = read_text_field(r, 40);
  c.sysop_handle = read_text_field(r, 40);
  c.complex_name = read_text_field(r, 40);
  c.minutes_per_call = read_number_field(r);
  c.min_post_call_ratio = read_number_field(r);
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
  config_path = console::find_game_file(config_file_name);
  int fd = console::open_existing_file(config_path);
  if (fd < 0) show_missing_file_message();
  ConfigReader reader;
  reader.bytes.fd = fd;
  read_fields(reader, config);
  int error = console::close_file(fd);
  if (error != 0) console::set_pending_error(error);
}

std::string config_file_text(const ConfigRecord& c) {
  std::string out;
  for (const std::string* field :
       {&c.hours_between_calls, &c.new_users_validated, &c.quick_login, &c.staff_room_password,
        &c.access_password, &c.sysop_password, &c.files_path, &c.messages_path, &c.com_port,
        &c.max_baud_rate, &c.sysop_handle, &c.complex_name})
    append_line(out, *field);
  append_line(out, std::to_string(c.minutes_per_call));
  append_line(out, std::to_string(c.min_post_call_ratio));
  return out;
}

void save_config() {
  console::Replacement file;
  int error = console::begin_replacement(file, config_path, 0666);
  if (error == 0) error = console::replacement_write(file, config_file_text(config));
  if (error == 0) error = console::commit_replacement(file);
  if (error != 0) {
    console::abandon_replacement(file);
    console::run_time_error(error);
  }
}

}  // namespace setup

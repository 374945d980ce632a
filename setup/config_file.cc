#include "setup/config_file.h"

#include "console/console.h"
#include "console/pc_keys.h"
#include "console/whole_number.h"
#include "game_files/error_numbers.h"
#include "game_files/game_file.h"
#include "game_files/game_file_names.h"

namespace setup {

ConfigRecord config;

namespace {

// The name the file was found under; the save writes it back there.
std::string config_path = game_files::config_file_name;
// Who could use the file loaded: the saved file gets exactly that, whatever
// stands at the name by the time of the save.
game_files::FileAccess loaded_access;

constexpr int end_of_data = -1;
using console::key::ctrl_z;
constexpr int cr = console::key::enter;
constexpr int lf = console::key::line_feed;

// A failure of the file itself, for the sysop: which file and why.
std::string file_failure(const game_files::Failure& failure) {
  return game_files::failure_text(config_path, failure, console::error_text(failure.error), console::program_name());
}

// The next byte, not taken. The data end at the end of the file or at the
// first Ctrl-Z, which is never taken; after a failure nothing more is read.
int peek(game_files::InputFile& r) {
  if (console::pending_error() != 0) return end_of_data;
  int b = r.peek_byte();
  if (b < 0 && r.error() != 0) console::set_pending_error(r.error(), file_failure({r.error()}));
  return b < 0 || b == ctrl_z ? end_of_data : b;
}

void take(game_files::InputFile& r) { r.next_byte(); }

// Skips up to and including the next line end: CR, CR LF or a lone LF.
void skip_line(game_files::InputFile& r) {
  for (int b = peek(r); b != end_of_data; b = peek(r)) {
    take(r);
    if (b == lf) return;
    if (b == cr) {
      if (peek(r) == lf) take(r);
      return;
    }
  }
}

std::string read_text_field(game_files::InputFile& r, std::size_t max) {
  std::string text;
  for (int b = peek(r); b != end_of_data && b != cr && b != lf; b = peek(r)) {
    if (text.size() < max) text += static_cast<char>(b);
    take(r);
  }
  skip_line(r);
  return text;
}

bool is_separator(int b) { return b >= 0 && b <= 32; }

constexpr std::size_t shown_word_max = 20;

std::int16_t read_number_field(game_files::InputFile& r) {
  int b = peek(r);
  while (b != end_of_data && is_separator(b)) {
    take(r);
    b = peek(r);
  }
  if (b == end_of_data) return 0;
  console::NumberWord word;
  std::string shown;  // the word's start, for the message
  for (; b != end_of_data && !is_separator(b); b = peek(r)) {
    console::add_to_word(word, static_cast<char>(b));
    if (shown.size() < shown_word_max) shown += static_cast<char>(b);
    take(r);
  }
  std::optional<std::int16_t> value = console::word_value(word);
  if (!value) {
    console::set_pending_error(game_files::error::invalid_number,
                               config_path + ": \"" + console::printable(shown) + "\" is not a whole number");
    return 0;
  }
  skip_line(r);  // the word may end at the line end itself
  return *value;
}

void read_fields(game_files::InputFile& r, ConfigRecord& c) {
  for (const ConfigField& f : config_fields) {
    if (f.text != nullptr) c.*f.text = read_text_field(r, f.max);
    else c.*f.number = read_number_field(r);
  }
}

void append_line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

}  // namespace

bool load_config(ConfigRecord& record) {
  config_path = game_files::find_game_file(game_files::config_file_name);
  game_files::remove_stale_copies(config_path);  // left by a run killed while saving
  game_files::InputFile file;
  const int opened = file.open(config_path);
  if (opened == game_files::no_regular_file) return false;
  if (opened != 0) console::run_time_error(opened, file_failure(file.failure()));
  loaded_access = file.access();
  read_fields(file, record);
  if (int error = file.close()) console::set_pending_error(error, file_failure({error}));
  return true;
}

std::string config_file_text(const ConfigRecord& c) {
  std::string out;
  for (const ConfigField& f : config_fields)
    append_line(out, f.text != nullptr ? c.*f.text : std::to_string(c.*f.number));
  return out;
}

void save_config(const ConfigRecord& record) {
  game_files::Replacement file;
  int error = file.begin(config_path, loaded_access);
  if (error == 0) error = file.write(config_file_text(record));
  if (error == 0) error = file.commit();
  // The old file stays as it was.
  if (error != 0) console::run_time_error(error, file_failure(file.failure()) + ": nothing saved");
}

}  // namespace setup

#include "setup/config_file.h"

#include "console/console.h"
#include "console/keys/pc_keys.h"
#include "console/text/whole_number.h"
#include "game_files/error_numbers.h"
#include "game_files/game_file.h"
#include "game_files/game_file_names.h"

namespace setup {

namespace {

constexpr int end_of_data = -1;
using console::key::ctrl_z;
constexpr int cr = console::key::enter;
constexpr int lf = console::key::line_feed;

// A failure of the file itself, for the sysop: which file and why, what is
// left (outcome) and what to do.
std::string file_failure(const std::string& path, const game_files::Failure& failure, std::string_view outcome = {}) {
  return game_files::failure_text(path, failure, console::error_text(failure.error), console::program_name(),
                                  outcome);
}

// The open file with what reading it has met so far. The first failure is
// kept; after it nothing more is read.
struct Reader {
  game_files::InputFile& file;
  const std::string& path;
  ReadFailure& failure;
  std::uint64_t taken = 0;  // bytes taken so far

  void fail(int error, std::string reason) {
    if (failure.error == 0) failure = {error, std::move(reason)};
  }
};

[[noreturn]] void too_large(const std::string& path) {
  console::run_time_error(game_files::error::file_too_large,
                          path + ": its fourteen lines do not end within the first " +
                              std::to_string(config_read_limit) + " bytes: not a configuration file");
}

// The next byte, not taken. The data end at the end of the file or at the
// first Ctrl-Z, which is never taken; data beyond the read limit end the
// program.
int peek(Reader& r) {
  if (r.failure.error != 0) return end_of_data;
  int b = r.file.peek_byte();
  if (b < 0 && r.file.error() != 0) r.fail(r.file.error(), file_failure(r.path, {r.file.error()}));
  if (b < 0 || b == ctrl_z) return end_of_data;
  if (r.taken >= config_read_limit) too_large(r.path);
  return b;
}

void take(Reader& r) {
  r.file.next_byte();
  ++r.taken;
}

// Skips up to and including the next line end: CR, CR LF or a lone LF.
void skip_line(Reader& r) {
  for (int b = peek(r); b != end_of_data; b = peek(r)) {
    take(r);
    if (b == lf) return;
    if (b == cr) {
      if (peek(r) == lf) take(r);
      return;
    }
  }
}

std::string read_text_field(Reader& r, std::size_t max) {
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

// The number of line, 1 to 14, whose field is f.
int line_of(const ConfigField& f) { return static_cast<int>(&f - config_fields) + 1; }

std::int16_t read_number_field(Reader& r, const ConfigField& f) {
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
    r.fail(game_files::error::invalid_number, r.path + " line " + std::to_string(line_of(f)) + ", " + f.name + ": \"" +
                                                  console::printable(shown) + "\" is not a whole number");
    return 0;
  }
  skip_line(r);  // the word may end at the line end itself
  return *value;
}

void read_fields(Reader& r, ConfigRecord& c) {
  for (const ConfigField& f : config_fields) {
    if (f.text != nullptr) c.*f.text = read_text_field(r, f.max);
    else c.*f.number = read_number_field(r, f);
  }
}

void append_line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

}  // namespace

LoadedConfig load_config() {
  LoadedConfig loaded;
  loaded.source.path = game_files::find_game_file(game_files::config_file_name);
  const std::string& path = loaded.source.path;
  game_files::remove_stale_copies(path);  // left by a run killed while saving
  game_files::InputFile file;
  const int opened = file.open(path, game_files::InputFile::For::settings);
  if (opened == game_files::no_regular_file) return loaded;
  if (opened != 0) console::run_time_error(opened, file_failure(path, file.failure()));
  loaded.found = true;
  loaded.source.access = file.access();
  Reader reader{file, path, loaded.failure};
  read_fields(reader, loaded.record);
  if (int error = file.close()) reader.fail(error, file_failure(path, {error}));
  loaded.save_refusal = game_files::replace_refusal(path);
  return loaded;
}

std::string config_file_text(const ConfigRecord& c) {
  std::string out;
  for (const ConfigField& f : config_fields)
    append_line(out, f.text != nullptr ? c.*f.text : std::to_string(c.*f.number));
  return out;
}

void save_config(const ConfigSource& source, const ConfigRecord& record, TryAgain try_again) {
  for (;;) {
    game_files::Replacement file;
    int error = file.begin(source.path, source.access);
    if (error == 0) error = file.write(config_file_text(record));
    if (error == 0) error = file.commit();
    if (error == 0) return;
    const game_files::Passing passing = game_files::passing_cause(file.failure());
    if (passing != game_files::Passing::none && try_again != nullptr && try_again(source.path, passing)) continue;
    // The old file stays as it was, unless the new one is kept aside or put in place.
    const bool old_kept = game_files::old_file_kept(file.failure().cause);
    console::run_time_error(error, file_failure(source.path, file.failure(), old_kept ? ": nothing saved" : ""));
  }
}

}  // namespace setup
